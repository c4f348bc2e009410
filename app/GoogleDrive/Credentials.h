#pragma once
// The drive account's tokens as the device holds them, read once from the maker's Android
// plug-in class "co.varnokutils.viewerplugin.google.Credentials". A missing class or a
// failing call makes the constructor throw. The editor provider takes its developer values
// from a settings file the developer supplies; nothing here constructs it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class ICredentials {
 public:
  using Text = std::optional<std::string>;
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~ICredentials() = default;
  virtual Text AccessToken() const = 0;
  virtual Text RefreshToken() const = 0;
  virtual TimePoint TokenExpirationDate() const = 0;
  virtual Text UserName() const = 0;
  virtual bool AreSet() const = 0;
};

class Credentials : public ICredentials {
 public:
  static constexpr const char* JAVA_CLASS = "co.varnokutils.viewerplugin.google.Credentials";

  Credentials();
  Text AccessToken() const override { return m_credentialsProvider->AccessToken(); }
  Text RefreshToken() const override { return m_credentialsProvider->RefreshToken(); }
  TimePoint TokenExpirationDate() const override { return m_credentialsProvider->TokenExpirationDate(); }
  Text UserName() const override { return m_credentialsProvider->UserName(); }
  bool AreSet() const override { return m_credentialsProvider->AreSet(); }

  class Credentials_Android : public ICredentials {
   public:
    Credentials_Android();
    Text AccessToken() const override { return accessToken_; }
    Text RefreshToken() const override { return refreshToken_; }
    TimePoint TokenExpirationDate() const override { return expiration_; }
    Text UserName() const override { return userName_; }
    bool AreSet() const override { return areSet_; }

   private:
    Text accessToken_, refreshToken_, userName_;
    TimePoint expiration_ = TimePoint::max();
    bool areSet_ = false;
  };

  // Developer values from a JSON file {"accessToken", "refreshToken", "userName"}; the
  // expiry is the smallest date, so the client renews the token first. Throws when the file
  // cannot be read.
  class Credentials_EditorStub : public ICredentials {
   public:
    explicit Credentials_EditorStub(const std::string& settingsFile);
    Text AccessToken() const override { return accessToken_; }
    Text RefreshToken() const override { return refreshToken_; }
    TimePoint TokenExpirationDate() const override { return TimePoint::min(); }
    Text UserName() const override { return userName_; }
    bool AreSet() const override { return true; }

   private:
    Text accessToken_, refreshToken_, userName_;
  };

 private:
  std::unique_ptr<ICredentials> m_credentialsProvider;
};
