// The cache that numbers the application types met during an export run. A number is the position of
// the type in the cache, which only grows, so a number stays valid for the whole run.
#include "export/CFileSWDE20.h"
#include "sections/CSwdeSectionIndex.h"

// Types that differ only in letter case share one number, under the spelling met first.
int CFileSWDE20::CacheGetAppTypeNum(const CString& appType) {
    const int known = sectionIndex.FindAppType(appTypes, appType.view());
    if (known >= 0)
        return known;
    CSWDEAppType added;
    added.text = appType;
    return appTypes.Add(added);
}
