#pragma once

#include <QString>

// Files dropped or pasted onto an entry are copied into a folder of that
// entry. An entry whose target folder is not set, is relative or does not
// exist has no such folder: nothing may be written then (a relative or empty
// folder would mean the program's working folder). Reports the refusal.
bool CheckItemTargetFolder(const QString& folder);
