#include "ui/dialog_hooks.h"

#include "ui/main_window.h"
#include "ui/property_form.h"

void InstallDialogHooks(TParvellMainForm& window)
{
    window.propertiesDialog = [&window](int index) { return RunPropertiesDialog(&window, index); };
}
