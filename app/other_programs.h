// What the tool can know of other programs' opens of the data tree, beyond the share
// modes and record locks they share with it.
#pragma once

#include <string>

namespace delvoka {

// Why a purge run must not start on this data tree, as the text for the activity log
// and the operator; empty when it may. The run deletes folders and packs the client
// table only where no other program has them open, and that is known only where this
// machine sees every program that could: not on a network file system, not from a
// process namespace of its own (a container), and not while programs of other users
// run whose open files the tool may not look into.
std::string purge_refusal();

// Whether a client of a file server on this machine (an SMB client of Samba) holds the
// client table at `path` with a share mode that refuses the tool's open, shared or
// exclusive; such an open must fail as a sharing violation would. When the server's
// status cannot be read the activity log says so, once per run of the tool, and the
// answer is no: the tool goes on with its own checks only.
bool held_by_server_client(const std::string& path, bool shared);

}  // namespace delvoka
