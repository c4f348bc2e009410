/*
 * Binds the file record to its JSON keys through one member table, built on the first call.
 * Equality is defaulted in the header, so a member added there is compared at once but reaches
 * JSON only when it is listed here too.
 */
#include "records/Remote/ContentInfo.h"

using namespace engine::json;

const MemberTable<ContentInfo>& ContentInfo::JsonTable() {
  static const auto t = MemberTable<ContentInfo>(NullResets())
                            .Field("Id", &ContentInfo::Id)
                            .Field("OrigId", &ContentInfo::OrigId)
                            .Field("Type", &ContentInfo::Type)
                            .Field("Mime", &ContentInfo::Mime)
                            .Field("VersionId", &ContentInfo::VersionId)
                            .Field("Timestamp", &ContentInfo::Timestamp)
                            .Field("OriginalName", &ContentInfo::OriginalName)
                            .Field("Name", &ContentInfo::Name)
                            .Field("Size", &ContentInfo::Size)
                            .Field("CreationDate", &ContentInfo::CreationDate)
                            .Field("LastUpdateDate", &ContentInfo::LastUpdateDate);
  return t;
}
