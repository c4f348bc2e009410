#pragma once
// Comparison of two record lists by Id (ordinal) on which every diff rests, and helpers
// of the cache around it.
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/Remote/RemoteObject.h"

class RemoteGallery;
class RemoteProject;

namespace Varnok {

class ContentFileMissingException : public std::runtime_error {
 public:
  ContentFileMissingException(std::string contentId, std::string missingComponentType)
      : std::runtime_error("Content file missing"), ContentId(std::move(contentId)),
        MissingComponentType(std::move(missingComponentType)) {}
  std::string ContentId, MissingComponentType;
};

class ContentOutdatedException : public std::runtime_error {
 public:
  ContentOutdatedException(std::string contentId, std::string outdateComponentType)
      : std::runtime_error("Content outdated"), ContentId(std::move(contentId)),
        OutdateComponentType(std::move(outdateComponentType)) {}
  std::string ContentId, OutdateComponentType;
};

struct ContentLoaderUtils {
  template <class T>
  struct ContentCompareResult {
    std::vector<T> Added;
    std::vector<std::pair<T, T>> Matched;  // (old, new)
    std::vector<T> Removed;
  };

  // Cache key -> timestamp.
  static inline std::map<std::string, std::string> CachedResources;

  // Each right item takes the first unmatched left item with its Id; right items without
  // a partner are added, left items left over removed.
  template <class T>
  static ContentCompareResult<T> CompareContent(const std::vector<T>* left, const std::vector<T>* right) {
    ContentCompareResult<T> result;
    if (!left || left->empty()) {
      if (right) result.Added = *right;
      return result;
    }
    std::vector<T> work = *left;
    if (right)
      for (const auto& item : *right) {
        auto it = work.begin();
        for (; it != work.end(); ++it)
          if (IdOf(*it) == IdOf(item)) break;
        if (it == work.end()) {
          result.Added.push_back(item);
        } else {
          result.Matched.emplace_back(*it, item);
          work.erase(it);
        }
      }
    result.Removed = std::move(work);
    return result;
  }
  template <class T>
  static ContentCompareResult<T> CompareContent(const RemoteList<T>& left, const RemoteList<T>& right) {
    return CompareContent<T>(left ? &*left : nullptr, right ? &*right : nullptr);
  }

  // Added, then the new item of each matched pair, then removed.
  template <class T>
  static std::vector<T> MergeContent(const RemoteList<T>& content1, const RemoteList<T>& content2) {
    auto r = CompareContent(content1, content2);
    std::vector<T> out = r.Added;
    for (auto& [o, n] : r.Matched) out.push_back(n);
    out.insert(out.end(), r.Removed.begin(), r.Removed.end());
    return out;
  }

  // A pair (remote, cached with its Id or none) per remote item; cached items no remote
  // item has lose their folder.
  template <class T>
  static void PrepareContentLists(const std::vector<T>& remoteContent, const std::vector<T>& cachedContent,
                                  std::queue<std::pair<T, T>>& contentPairQueue, const std::string& contentBaseDir) {
    for (const auto& remote : remoteContent) {
      T cached{};
      for (const auto& c : cachedContent)
        if (IdOf(c) == IdOf(remote)) {
          cached = c;
          break;
        }
      contentPairQueue.emplace(remote, cached);
    }
    for (const auto& c : cachedContent) {
      bool kept = false;
      for (const auto& remote : remoteContent) kept = kept || IdOf(remote) == IdOf(c);
      if (!kept) RemoveContent(c, contentBaseDir);
    }
  }

  // Deletes baseDir + Id with all it holds; failures (and unsafe ids) are ignored.
  template <class T>
  static void RemoveContent(const T& content, const std::string& contentBaseDir) {
    RemoveFolder(contentBaseDir, IdOf(content));
  }

  static std::vector<std::shared_ptr<RemoteGallery>> GetAllGalleriesFromProjects(
      const std::vector<std::shared_ptr<RemoteProject>>& projects);

  static void ThrowIfMissingOrOutdated(const std::string& filepath, const std::string& cacheKey,
                                       const std::string& contentId, const std::string& timestamp,
                                       const std::string& componentTypeLabel);

 private:
  template <class T>
  static const std::string& IdOf(const T& item) {
    if constexpr (requires { item->Id; }) {
      static const std::string none;
      return item ? item->Id : none;
    } else {
      return item.Id;
    }
  }
  static void RemoveFolder(const std::string& baseDir, const std::string& id);
};

}  // namespace Varnok
