// What the tool can know of other programs' opens of the data tree, beyond the share
// modes and record locks they share with it.
#pragma once

#include <string>

namespace delvoka {

// Why a purge run must not start on this data tree, as the text for the activity log
// and the operator; empty when it may. The run deletes folders and packs the client
// table only where no other program has them open, and that is known only where this
// machine sees every program that could: not on a network file system, not from a
// process namespace of its own (a container), not while programs of other users run
// whose open files the tool may not look into, and not while a file server that holds
// the client table cannot say how its clients share it (the run would delete records of
// a table an SMB client may hold exclusively).
std::string purge_refusal();

// Whether a client of a file server on this machine (an SMB client of Samba) holds the
// client table at `path` with a share mode that refuses the tool's open, shared or
// exclusive; such an open must fail as a sharing violation would. When the server's
// status cannot be read, a shared open goes on (record locks protect what it does; the
// activity log says so once per run of the tool, and every time outside one), and an
// exclusive open is refused: the activity log and the operator are told why.
bool held_by_server_client(const std::string& path, bool shared);

}  // namespace delvoka
