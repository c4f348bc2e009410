#pragma once
// Base of every content record (galleries, projects, panos, video panos, the floor plan).
// Records are plain main-thread objects held by shared_ptr; the libraries hold the loaded
// ones. Id and IsPredefined are set only by the records themselves; every lookup by id
// compares with ordinal string equality.
#include <memory>
#include <string>

namespace Varnok::Pano {

class Content : public std::enable_shared_from_this<Content> {
 public:
  virtual ~Content() = default;

  const std::string& Id() const { return m_id; }
  bool IsPredefined() const { return m_isPredefined; }
  virtual const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  std::string ParentId;   // containing gallery (panoramics) or project (galleries, projects)
  std::string Timestamp;  // version text as the portal gave it; compared as text

  // Releases what the record holds when it leaves its library.
  virtual void Dismiss() = 0;
  // Name + ":" + Id.
  virtual std::string ToString() const { return Name() + ":" + Id(); }

 protected:
  void SetId(std::string id) { m_id = std::move(id); }
  void SetIsPredefined(bool predefined) { m_isPredefined = predefined; }

 private:
  std::string m_id;
  std::string m_name;
  bool m_isPredefined = false;
};

}  // namespace Varnok::Pano
