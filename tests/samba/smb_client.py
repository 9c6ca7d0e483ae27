#!/usr/bin/python3
"""An SMB 3 client standing in for the accounting suite's Windows programs.

Usage: smb_client.py PORT USER PASSWORD SHARE

Connects to the Samba server on 127.0.0.1:PORT and then carries out one command per
line of standard input, answering each with one line on standard output:

  open NAME ACCESS SHARING [OPLOCK]  -> "open N" or "error STATUS"
      ACCESS r, w or rw; SHARING the letters r, w, d of what others may do, or "-" for
      nothing; OPLOCK none (the default), level2, exclusive or batch
  folder NAME                        -> "open N": a folder, opened as Explorer opens it
  newfolder NAME                     -> "open N": a folder made (or opened) with GENERIC_ALL,
      as Windows programs make folders; Samba then grants rights its JSON report cannot name
  lock N OFFSET LENGTH               -> "ok" or "error STATUS": exclusive, never waits
  unlock N OFFSET LENGTH             -> "ok" or "error STATUS"
  close N                            -> "ok"
  break                              -> "break LEVEL" once the server asked to break
      an oplock and the break was acknowledged at the level it asked for
  quit

STATUS is the NT status name, e.g. STATUS_SHARING_VIOLATION.
"""
import sys

from impacket import nt_errors
from impacket import smb3structs as smb2
from impacket.smbconnection import SMBConnection, SessionError

ACCESS = {
    "r": smb2.FILE_READ_DATA,
    "w": smb2.FILE_WRITE_DATA,
    "rw": smb2.FILE_READ_DATA | smb2.FILE_WRITE_DATA,
}
SHARING = {"r": smb2.FILE_SHARE_READ, "w": smb2.FILE_SHARE_WRITE, "d": smb2.FILE_SHARE_DELETE}
OPLOCK = {
    "none": smb2.SMB2_OPLOCK_LEVEL_NONE,
    "level2": smb2.SMB2_OPLOCK_LEVEL_II,
    "exclusive": smb2.SMB2_OPLOCK_LEVEL_EXCLUSIVE,
    "batch": smb2.SMB2_OPLOCK_LEVEL_BATCH,
}
# Notifications from the server carry this message id.
UNSOLICITED = 0xFFFFFFFFFFFFFFFF


def status_name(code):
    return nt_errors.ERROR_MESSAGES.get(code, ("0x%08x" % code,))[0]


class Client:
    def __init__(self, port, user, password, share):
        self.connection = SMBConnection(
            "127.0.0.1", "127.0.0.1", sess_port=int(port), preferredDialect=smb2.SMB2_DIALECT_30, timeout=120
        )
        self.connection.login(user, password)
        self.tree = self.connection.connectTree(share)
        self.server = self.connection.getSMBServer()
        self.handles = []

    def remember(self, file_id):
        self.handles.append(file_id)
        return "open %d" % (len(self.handles) - 1)

    def open(self, name, access, sharing, oplock="none"):
        share_mode = 0
        for letter in sharing.replace("-", ""):
            share_mode |= SHARING[letter]
        return self.remember(
            self.connection.openFile(
                self.tree,
                name,
                desiredAccess=ACCESS[access],
                shareMode=share_mode,
                creationOption=smb2.FILE_NON_DIRECTORY_FILE,
                creationDisposition=smb2.FILE_OPEN,
                oplockLevel=OPLOCK[oplock],
            )
        )

    def folder(self, name):
        return self.remember(
            self.connection.openFile(
                self.tree,
                name,
                desiredAccess=smb2.FILE_LIST_DIRECTORY | smb2.SYNCHRONIZE,
                shareMode=smb2.FILE_SHARE_READ | smb2.FILE_SHARE_WRITE | smb2.FILE_SHARE_DELETE,
                creationOption=smb2.FILE_DIRECTORY_FILE,
                creationDisposition=smb2.FILE_OPEN,
            )
        )

    def new_folder(self, name):
        return self.remember(
            self.connection.openFile(
                self.tree,
                name,
                desiredAccess=smb2.GENERIC_ALL,
                shareMode=smb2.FILE_SHARE_READ | smb2.FILE_SHARE_WRITE | smb2.FILE_SHARE_DELETE,
                creationOption=smb2.FILE_DIRECTORY_FILE,
                creationDisposition=smb2.FILE_OPEN_IF,
            )
        )

    def request(self, command, body):
        packet = self.server.SMB_PACKET()
        packet["Command"] = command
        packet["TreeID"] = self.tree
        packet["Data"] = body
        return self.server.recvSMB(self.server.sendSMB(packet))["Status"]

    # The library's own lock request does not build its lock elements on Python 3.
    def lock_request(self, handle, offset, length, flags):
        element = smb2.SMB2_LOCK_ELEMENT()
        element["Offset"] = int(offset)
        element["Length"] = int(length)
        element["Flags"] = flags
        body = smb2.SMB2Lock()
        body["LockCount"] = 1
        body["LockSequence"] = 0
        body["FileID"] = self.handles[int(handle)]
        body["Locks"] = element.getData()
        status = self.request(smb2.SMB2_LOCK, body)
        return "ok" if status == 0 else "error " + status_name(status)

    def lock(self, handle, offset, length):
        flags = smb2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK | smb2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY
        return self.lock_request(handle, offset, length, flags)

    def unlock(self, handle, offset, length):
        return self.lock_request(handle, offset, length, smb2.SMB2_LOCKFLAG_UNLOCK)

    def close(self, handle):
        self.connection.closeFile(self.tree, self.handles[int(handle)])
        return "ok"

    # A Windows program answers a break at once: it writes back what it cached and
    # acknowledges the level the server asked for, keeping its file open.
    def oplock_break(self):
        # The library takes a notification for an answer and counts its credit charge
        # of 0 against the message ids; the next request would reuse one.
        window = self.server._Connection["SequenceWindow"]
        notice = smb2.SMB2OplockBreakNotification(self.server.recvSMB(UNSOLICITED)["Data"])
        self.server._Connection["SequenceWindow"] = window
        body = smb2.SMB2OplockBreakAcknowledgment()
        body["OplockLevel"] = notice["OplockLevel"]
        body["FileID"] = notice["FileID"]
        status = self.request(smb2.SMB2_OPLOCK_BREAK, body)
        if status != 0:
            return "error " + status_name(status)
        return "break %d" % notice["OplockLevel"]


def main():
    client = Client(*sys.argv[1:5])
    commands = {
        "open": client.open,
        "folder": client.folder,
        "newfolder": client.new_folder,
        "lock": client.lock,
        "unlock": client.unlock,
        "close": client.close,
        "break": client.oplock_break,
    }
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words or words[0] == "quit":
            break
        try:
            answer = commands[words[0]](*words[1:])
        except SessionError as error:
            answer = "error " + status_name(error.getErrorCode())
        print(answer, flush=True)


if __name__ == "__main__":
    main()
