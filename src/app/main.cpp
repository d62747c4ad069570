#include <windows.h>

#include <exception>

#include "app/app.h"
#include "win/window_base.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Outside every window procedure: what escapes here ends the program, but never unexplained.
    try {
        vornelle::app::App app;
        return app.Run();
    } catch (const std::exception& error) {
        vornelle::win::ReportUnexpectedError(error.what(), vornelle::win::AfterError::End);
    } catch (...) {
        vornelle::win::ReportUnexpectedError(nullptr, vornelle::win::AfterError::End);
    }
    return 1;
}
