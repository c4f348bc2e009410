#pragma once
// The portal client's failure type is the foundation's: every HTTP helper reports with it.
#include "foundation/requests/HttpResponseException.h"
