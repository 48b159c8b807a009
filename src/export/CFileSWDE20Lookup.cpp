// The code conversion of an application type in the configuration tables, for hosts that prepare their
// objects by it (the values computed from other attributes, say).
#include "swde20/CFileSWDE20.h"

#include "common/SwdeText.h"
#include "config/CSwdeCompiledConfig.h"

#include <string>

namespace swde20 {

const CSwgCodeConv* CFileSWDE20::FindCodeConv(const char* appType) {
    std::string bounded; // a field that may lack its terminating zero
    const int at = SwdeSearchAppType(
        objects.GetSize(),
        [&](int i) {
            bounded.assign(SwdeField(objects[i].appType));
            return bounded.c_str();
        },
        SwdeView(appType));
    return at >= 0 ? &objects[at] : nullptr;
}

} // namespace swde20
