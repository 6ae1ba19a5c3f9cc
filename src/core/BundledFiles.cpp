// The app's bundled files (":/resources/...") are compiled into a library of their own, which
// registers them as it loads. Nothing calls into it by name, so the linker would leave it out of
// every program that asks only for its files; naming its initialiser here keeps it loaded with core.
#include <QtGlobal>

static int registerBundledFiles()
{
    Q_INIT_RESOURCE(ferrow_resources);
    return 0;
}

[[maybe_unused]] static const int bundledFilesRegistered = registerBundledFiles();
