#pragma once
// A Found Items window of the running program on given files.
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/OrvanetApp.h"
#include "browse/ui/SearchView.h"
#include "platform/Document.h"

namespace browsetest {

// Computer results on `paths`, filled (the fill comes with the tenth heartbeat); null when the
// window does not open.
inline CSearchView* OpenFoundItems(apptest::AppSandbox& sandbox, std::vector<std::string> paths) {
    g_astrFoundFiles = std::move(paths);
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    auto* view = doc ? dynamic_cast<CSearchView*>(doc->GetFirstView()) : nullptr;
    if (view)
        for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    return view;
}

}  // namespace browsetest
