#pragma once

#include <QString>

// While it lives, the calling thread obeys file permission bits even when
// the test runs as root, as every other user does: root passes them by two
// capabilities, which this takes out of the thread's effective set and puts
// back at the end. Without it, a folder made read-only for a test would
// still be writable to a test run by root.
class ObeyFilePermissions
{
public:
    ObeyFilePermissions();
    ~ObeyFilePermissions();
    ObeyFilePermissions(const ObeyFilePermissions &) = delete;
    ObeyFilePermissions &operator=(const ObeyFilePermissions &) = delete;

    // Empty when permission bits now hold for this thread, else why not.
    QString errorText() const { return m_error; }

private:
    bool m_dropped = false;
    QString m_error;
};
