#pragma once

#include <QString>

// Version fields of a program file.
struct TMyFileVersionInfo {
    QString Comments;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString PrivateBuild;
    QString ProductName;
    QString ProductVersion;
    QString SpecialBuild;
};

// Linux executables carry no version resource: the running program answers
// from its application object (name, version, organisation); any other file
// gives empty fields.
TMyFileVersionInfo ReadVersionInfo(const QString& fileName);

// The product name of the running program, or its file name without folder
// and extension when it has none.
QString ProductName();

// Shows an information box with one OK button, captioned with the product
// name, through the installed message reporter.
void ShowProductMessage(const QString& text);
