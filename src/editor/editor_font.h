#pragma once

#include <QFont>

// The editor's default font: a Japanese monospace face, so that single-width
// characters take one column and double-width characters two.
QFont DefaultEditorFont(int pointSize = 10);
