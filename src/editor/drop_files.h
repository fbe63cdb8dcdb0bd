#pragma once

#include <QStringList>

class QMimeData;

// The file list of a drop (text/uri-list): clears list, then adds the local
// path of every file URL in the order given. Other URLs are left out.
void GetDropFiles(const QMimeData* data, QStringList& list);
