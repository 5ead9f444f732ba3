// Trust: whether others than the process user may have put or changed what a walk reached
// (posix/PathWalk.h), asked before anything in it runs as code or is taken as a key, and whether
// others may write to a folder, asked before a save writes into what is there. Not a Mac
// interface: the one rule beneath the bundle loader (posix/BundleCode.h), the key generator's key
// folder (tools/keygen.cpp), the walk's links and the save's shared folders (FileReplacement.h).
//
// Code and keys are trusted by the folders that hold them, never by the name typed: whoever names
// them and however (a full path, a relative name from inside a folder, "./", "..",
// /proc/self/cwd/, /dev/fd/N/, a link), what is asked of is the folders the file is in now, from
// the top down, and the names the walk took on its way. The rules, in the order they are asked:
//
//   1. Others who may write (OthersMayWrite). A user other than root, the process user and the
//      owner may write to a folder or file when anyone may (S_IWOTH), when its group may (S_IWGRP)
//      and someone else is in the group (its members and every user whose primary group it is, as
//      the system's user and group database says: a user's private group of one is no one else),
//      or when its ACL ("system.posix_acl_access") lets another user, or a group with someone else
//      in it, write (its mask, the group's bits, allowing). Reason: a folder others may write to
//      lets them rename what is in it and put their own in its place; a file they may write they
//      may fill. Without it: a bundle in a folder root:B of mode 0775 or 0777 ran as the user who
//      named it (CantorelHostRootFolderTrustTest, TrustTest.OthersMayWriteByModeGroupAndAcl).
//   2. Owners (Untrusted). Every folder from the top down to what the walk reached, and that
//      itself, is root's or the process user's (uid 0 or geteuid()), and nobody else may write to
//      it (rule 1). Reason: the owner of a folder or file may change it at any time. Without it:
//      another user's bundle folder, or a folder of theirs holding the user's bundle, loaded
//      (CantorelHostBundleOwnerTest, CantorelHostBundleTrustTest), and tarvo-keygen took another
//      user's key pair (ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyFromAFolderOthersMayHaveFilled).
//   3. Sticky folders (S_ISVTX). A sticky folder that others may write to (/tmp) lets nobody but
//      the owner of a name in it, the folder's owner and root rename or remove that name: the
//      folder is taken though others may write to it, and rule 2 holds for the name taken in it.
//      Reason: the user's own bundles and keys in /tmp itself load. Without it: /tmp/Cantorel.bundle
//      of the user's own is refused (CantorelHostRootFolderTrustTest, rows 1777 and 1775).
//   4. The folders are those that hold what was reached, found from it through "..", one at a time
//      up to the top, through their descriptors: the folder a walk starts in (the current folder,
//      the one /proc/self/cwd or /dev/fd/N holds) and those reached through ".." are asked as every
//      other. Reason: a walk judges only the names it takes; the folder it starts from was never
//      judged. Without it: "Cantorel.bundle" named from inside another user's folder, or
//      /proc/self/cwd/Cantorel.bundle, /dev/fd/9/Cantorel.bundle, ../theirs/Cantorel.bundle, loaded
//      (CantorelHostBundleTrustTest, TrustTest.TheFolderAWalkStartsInIsJudgedHoweverTheNameIsWritten).
//   5. Every name the walk took on its way, a folder, a link or what it ended at, is root's or the
//      process user's (PathEnd::others). Reason: another user's link chooses what is reached, and
//      their folder what is found in it, whatever the folders that hold the end. Without it: a
//      bundle named through another user's link loaded (PathWalkOwnerTest).
//   6. Shared folders. A save asks rule 1 of the folder it writes in: in a folder others may write
//      to, another user's link is not followed, another user's FIFO or file is not written, and a
//      file with other names keeps nothing of the earlier file (MayTakeIn, FileReplacement.h). One
//      answer for every mode: 1775, 0777 and 0775 with someone else in the group are shared, the
//      same modes with a private group of one are not. Reason: the load and the save asked two
//      questions, and a link in a folder anyone may write to that is not sticky was followed.
//      Without it: FileReplacementTest.WhatAnotherUserPlantedInAFolderOthersMayWriteToLeadsNoSaveAnywhere.
//
// The words of a refusal say which name and whose: "the folder 'P' belongs to another user (uid
// N)", "the folder 'P' of uid N may be written by other users: anyone may write to it"; the caller
// says what is not done ("; no code is loaded from there").
//
// Thread rule: any thread.
#pragma once

#include <string>
#include <sys/stat.h>

#include "posix/PathWalk.h"

namespace posix {

// Whether users other than root, the process user and its owner may write to what `descriptor`
// (O_PATH; a folder or a file) stands for, of status `status` (rule 1). `who`, when given and
// true is answered, says who in the programs' words: "anyone may write to it", "its group (gid G)
// has other members and may write to it", "its ACL lets uid U write to it", "its ACL lets gid G,
// which has other members, write to it", "its ACL cannot be read: REASON".
bool OthersMayWrite(int descriptor, const struct stat& status, std::string* who = nullptr);

// Whether what has a name in the folder `folder` (`descriptor`, O_PATH) of status `folderStatus`,
// of status `taken`, may be taken as the process user's choice (rule 6): anywhere others may not
// write, and there only when it is the process user's or the folder owner's. A link that may not
// is not followed (kPlantedLink); a FIFO or file that may not is not written (kPlantedFifo,
// kPlantedFile).
bool MayTakeIn(int descriptor, const struct stat& folderStatus, const struct stat& taken);

// What a folder others may write to is, in the programs' words, for a refusal of what another user
// has in it: "a sticky folder that anyone may write to" (a link's, in /tmp), "a sticky folder that
// others may write to" (a FIFO's or file's, in /tmp), "a folder that others may write to".
std::string SharedFolderWords(const struct stat& folder, bool link);

// Why what the walk `end` reached may not be trusted as code or as a key, by rules 2 to 5: for the
// first name from the top down that breaks one, "the folder 'P' belongs to another user (uid N)",
// with ", in a sticky folder that anyone may write to" where it is in one; "the file 'P' of uid N
// may be written by other users: WHO" (OthersMayWrite); "the folder above 'P' cannot be reached:
// REASON"; then, for a name the walk took, "the symbolic link 'L' belongs to another user (uid
// N)". P is the path the system gives the folder's descriptor. For a name nothing has yet
// (kNothing), its folder is asked; a walk that ended at no file or folder (refused, a descriptor's
// name, one of /proc's links) is not trusted. Empty when it may be trusted.
std::string Untrusted(const PathEnd& end);

}  // namespace posix
