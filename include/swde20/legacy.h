// The names of the host interface in the global namespace, as hosts written against the original
// platform spell them, CString among them. Opt-in: a host that also uses MFC or ATL includes the other
// headers of swde20 and writes swde20:: instead.
#pragma once

#include "swde20/CFileSWDE20.h"
#include "swde20/SwdeValueMethods.h"

using namespace swde20; // NOLINT(google-global-names-in-headers): the purpose of this header
using CString = swde20::COrvString;
