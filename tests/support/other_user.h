#pragma once

#include <QProcess>

#include <functional>

#include <sys/types.h>

// Acting as users other than the one running the tests. Only root may: each
// helper says so when it cannot, and tests skip then (the suite's own
// ordinary-user runs cover what one user can check alone). The users need
// no account: a numeric user and group id is enough.

// True when this process may act as any user.
bool CanActAsOtherUsers();

// Runs body in a child process as uid (group uid, no supplementary groups)
// and returns what it returned; -1 when the child could not become that
// user or did not end normally. body must only make system calls: it runs
// in a forked copy of a threaded process.
int RunAsUser(uid_t uid, const std::function<int()>& body);

// The program the QProcess starts runs as uid (group uid, no supplementary
// groups).
void StartAsUser(QProcess& process, uid_t uid);

// Hands path (and, with recursive, everything inside) to uid:uid.
bool GiveTo(const QString& path, uid_t uid, bool recursive = false);
