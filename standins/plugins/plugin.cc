// One stand-in plugin. Built once per row of the plugin table in
// CMakeLists.txt, with the plugin's registrar name and registration function
// given as BRENVO_PLUGIN_NAME and BRENVO_PLUGIN_REGISTER.
//
// Registration appends the registrar name as one line to the file named by
// BRENVO_PLUGIN_LOG, so a test sees which plugins were registered, in order.

#include "standins/common/record_line.h"
#include "standins/plugins/plugin_registrants.h"

#if !defined(BRENVO_PLUGIN_NAME) || !defined(BRENVO_PLUGIN_REGISTER)
#error "BRENVO_PLUGIN_NAME and BRENVO_PLUGIN_REGISTER must be defined"
#endif

// The declaration in plugin_registrants.h makes it exported from a DLL.
extern "C" void BRENVO_PLUGIN_REGISTER(
    FlutterDesktopPluginRegistrarRef registrar) {
  (void)registrar;
  standins::RecordLine(L"BRENVO_PLUGIN_LOG", BRENVO_PLUGIN_NAME);
}
