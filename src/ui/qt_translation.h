#pragma once

class QCoreApplication;

// Loads Qt's own Japanese texts (qtbase_ja.qm from Qt's translation folder)
// so the standard buttons and dialogs read "はい", "いいえ", "キャンセル".
// False when the translation is not installed; Qt's English texts stay then.
bool InstallQtTranslation(QCoreApplication& app);
