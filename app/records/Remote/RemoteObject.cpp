/*
 * Supplies the Id and Name keys that derived records take in through Base.
 */
#include "records/Remote/RemoteObject.h"

using namespace engine::json;

const MemberTable<RemoteObject>& RemoteObject::JsonTable() {
  static const auto t =
      MemberTable<RemoteObject>(NullResets()).Field("Id", &RemoteObject::Id).Field("Name", &RemoteObject::Name);
  return t;
}
