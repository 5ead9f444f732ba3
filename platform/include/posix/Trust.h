// Trust: whether others than the process user may have put or changed what a walk reached
// (posix/PathWalk.h), asked before anything in it runs as code, is read as a bundle's own or is
// taken as a key, and whether others may write to a folder, asked before a save writes into what is
// there. Not a Mac interface: the one rule beneath the bundle loader (posix/BundleCode.h), the
// files a bundle's code reads of its own (corefoundation/CFBundle.h: Info.ini, each resource,
// picture, font and signed description), the resource key a setting names
// (ZXMLDocument::ReadResourceKeyFile), the key generator's key folder (tools/keygen.cpp), the walk's
// links and the save's shared folders (FileReplacement.h).
// It knows folders and files by their descriptors alone (posix/Descriptor.h); the walk asks it, and
// asks it of what a walk reached (posix::Untrusted, PathWalk.h).
//
// Code and keys are trusted by the folders that hold them, never by the name typed: whoever names
// them and however (a full path, a relative name from inside a folder, "./", "..",
// /proc/self/cwd/, /dev/fd/N/, a link), what is asked of is the folders the file is in now, from
// the top down, and the names the walk took on its way. Whose a name is has one answer for every
// rule: root's or the process user's is never another user's (IsRootsOrUsers; root may change
// anything whatever the rule says, so a name of root's is no choice another user made). Where the
// rule cannot show that nobody else may write, it answers that others may. The rules, in the order
// they are asked:
//
//   1. Others who may write (OthersMayWrite). A user other than root, the process user and the
//      owner may write to a folder or file when anyone may (S_IWOTH: 0777 and 1777 alike), when its
//      group may (S_IWGRP) and someone else may be in the group, or when its ACL
//      ("system.posix_acl_access") lets another user, or a group someone else may be in, write (its
//      mask, the group's bits, allowing). Someone else may be in a group unless the system's user
//      and group database names the process user as its one member: every entry it holds for the
//      group's number (all of them: a login is given every entry that names the user, and two
//      lines of one number may each name another) and every user whose primary group it is name
//      the process user and no one else (a user's private group of one, as a umask of 002 makes
//      folders of). Root counts as that member only for a process of root's: root needs no group
//      to write, so whoever else holds a group the database gives root alone (gid 0 in a container
//      that runs an arbitrary user with it, or NAME:x:G:root) got it outside the database. A group
//      the database lists with no member at all (Debian's users and staff) is no one's private
//      group: who holds it is not written there but given by a login, a service manager or a
//      container, as the database gives no holder of a group it has no entry for (one a directory
//      service does not enumerate, or gives by its number alone); such a group, and
//      one whose members cannot be listed, may have anyone in it. The ACL is read through the
//      descriptor (a folder's opened again for reading through itself, a file's open for reading),
//      else through the system's link to the descriptor (/proc); one that cannot be read but
//      because there is none or the file system keeps none answers that others may write, saying
//      why. Reason: a folder others may write to lets them rename what is in it and put their own
//      in its place; a file they may write they may fill. Without it: a bundle in a folder root:B
//      of mode 0775 or 0777 ran as the user who named it (CantorelHostRootFolderTrustTest,
//      TrustTest.OthersMayWriteByModeGroupAndAcl), and so did one in a folder whose group the
//      database does not list or lists with no member (another user holding that group as a
//      supplementary one wrote into its library), or whose ACL could not be read without /proc
//      (TrustTest.WhatCannotBeShownToBeTheUsersAloneIsOthers,
//      CantorelHostBundleTrustTest.AGroupTheDatabaseListsWithNoMemberIsNoOnesPrivateGroup,
//      ToolSharedFolderTest.TheKeyGeneratorTakesNoKeyWhereItCannotShowNobodyElseMayWrite); and one
//      of gid 0 or a group the database gives root alone, or of a number whose second entry names
//      another user, as the user's own private group
//      (TrustTest.AGroupIsTheUsersAloneOnlyWhenEveryEntryOfItsNumberNamesTheUserAlone,
//      CantorelHostBundleTrustTest.AGroupIsTheUsersOwnOnlyWhenEveryEntryOfItsNumberNamesTheUserAlone,
//      ToolSharedFolderTest.TheKeyGeneratorTakesNoKeyFromAFolderOfAGroupNotTheUsersAlone).
//   2. Owners (Untrusted). Every folder from the top down to what the walk reached, and that
//      itself, is root's or the process user's, and nobody else may write to it (rule 1). Reason:
//      the owner of a folder or file may change it at any time. Without it: another user's bundle
//      folder, or a folder of theirs holding the user's bundle, loaded (CantorelHostBundleOwnerTest,
//      CantorelHostBundleTrustTest), tarvo-keygen took another user's key pair
//      (ToolSharedFolderTest, TheKeyGeneratorTakesNoKeyFromAFolderOthersMayHaveFilled), another
//      user's picture put in a bundle's sticky Resources was drawn as its own
//      (CantorelHostSharedFolderTest.ABundlesResourceOrPictureAnotherUserChoseIsNotRead), and
//      another user's resource key, or one moved over the user's in a folder a shared group may
//      write to, verified the resources
//      (CantorelHostSharedFolderTest.AResourceKeyAnotherUserMayHaveChosenIsRefusedBeforeItIsRead).
//   3. Sticky folders (S_ISVTX). A sticky folder that others may write to (/tmp) lets nobody but
//      the owner of a name in it, the folder's owner and root rename or remove that name: the
//      folder is taken though others may write to it, and rule 2 holds for the name taken in it.
//      Reason: the user's own bundles and keys in /tmp itself load. Without it: /tmp/Cantorel.bundle
//      of the user's own is refused (CantorelHostRootFolderTrustTest, rows 1777 and 1775).
//   4. The folders are those that hold what was reached, found from it through "..", one at a time
//      up to the top, through their descriptors (posix::FoldersUp): the folder a walk starts in
//      (the current folder, the one /proc/self/cwd or /dev/fd/N holds) and those reached through
//      ".." are asked as every other. Reason: a walk judges only the names it takes; the folder it
//      starts from was never judged. Without it: "Cantorel.bundle" named from inside another
//      user's folder, or /proc/self/cwd/Cantorel.bundle, /dev/fd/9/Cantorel.bundle,
//      ../theirs/Cantorel.bundle, loaded (CantorelHostBundleTrustTest,
//      TrustTest.TheFolderAWalkStartsInIsJudgedHoweverTheNameIsWritten).
//   5. Every name the walk took on its way, a folder, a link or what it ended at, is root's or the
//      process user's (PathEnd::others). Reason: another user's link chooses what is reached, and
//      their folder what is found in it, whatever the folders that hold the end. Without it: a
//      bundle named through another user's link loaded (PathWalkOwnerTest).
//   6. Shared folders. A save, and the walk at every link it meets, asks rule 1 of the folder that
//      holds what it would take (MayTakeIn, OthersMayRenameIn). In a folder others may write to that
//      is not sticky (0777; 0775 and 2775 with someone else in the group) any of them may rename or
//      move any name in it, so a name there is anyone's choice whoever owns what has it: root's
//      link, the user's own or the folder owner's, moved there under the name the user saves to,
//      leads the save to a file of the mover's choosing, which may then be one only its owner could
//      reach; and so does a folder of the user's own moved to the name of another ("mv proj/docs
//      proj/sub": a save to proj/sub/out.wav replaces what was docs/out.wav). No link there is
//      followed (kRenamableLink), whoever's it is, and no save goes through a folder whose name is
//      there (PathEnd::renamable, kRenamableFolder; a read does, and gives the user's own bytes);
//      the file a save replaces may stand there, since whoever may write there may remove it
//      anyway. In a sticky folder others may write to (1777, and 1775 or 3775 with someone else in
//      the group) only a name's owner, the folder's owner and root may rename or remove it, so a
//      folder or link there is followed, and a FIFO or file written, when it is root's, the process
//      user's or the folder owner's, as they chose it; in either kind of folder another user's
//      link, FIFO or file is not followed or written (kPlantedLink, kPlantedFifo, kPlantedFile), and
//      a file with other names keeps nothing of the earlier file (FileReplacement.h). A folder only
//      its owner may write to, or one of a private group of one (0775, 1775), is no shared folder:
//      what is in it is taken. Reason: the load and the save asked two questions, a link in a
//      folder anyone may write to that is not sticky was followed, and so was root's link or the
//      user's own moved there by a third user, and a folder moved there. Without it:
//      FileReplacementTest.WhatAnotherUserPlantedInAFolderOthersMayWriteToLeadsNoSaveAnywhere;
//      CantorelHostSharedFolderTest.ALinkInAFolderOthersMayWriteToIsFollowedOnlyWhereNoOneElseMayRenameIt
//      (root's link, the user's and the folder owner's renamed into place in 0777 and 2775
//      folders replaced the user's file, status 0);
//      CantorelHostSharedFolderTest.NoSaveGoesThroughAFolderAnyoneThereMayHaveRenamed (the user's
//      folder moved to another's name in 0777 and 2775 folders took the render, status 0).
//
// The words of a refusal say which name and whose: "the folder 'P' belongs to another user (uid
// N)", "the folder 'P' of uid N may be written by other users: anyone may write to it"; the caller
// says what is not done ("; no code is loaded from there").
//
// Thread rule: any thread.
#pragma once

#include <string>
#include <sys/stat.h>

#include "posix/Descriptor.h"

namespace posix {

// Whether `owner` is root or the process user (geteuid()): whose a name may be for every rule.
bool IsRootsOrUsers(uid_t owner);

// Whether users other than root, the process user and its owner may write to what `descriptor`
// (O_PATH, or open for reading; a folder or a file) stands for, of status `status` (rule 1). `who`,
// when given and true is answered, says who in the programs' words: "anyone may write to it", "its
// group (gid G) has other members and may write to it", "its group (gid G), which the group
// database lists with no member, may write to it" (or which the group database does not list, or
// whose members cannot be listed (REASON)), "its ACL lets uid U write to it", "its ACL lets gid G,
// which has other members, write to it" (or which the database lists with no member, ...), "its
// ACL cannot be read: REASON".
bool OthersMayWrite(int descriptor, const struct stat& status, std::string* who = nullptr);

// What rule 6 answers of a name in a folder.
enum class Taking {
  kTaken,         // the process user's choice: taken
  kAnotherUsers,  // neither root's, the process user's nor the folder owner's, where others may write:
                  // not followed (kPlantedLink) or written (kPlantedFifo, kPlantedFile)
  kRenamable,     // a link of theirs, but where others may write and rename it (not sticky): not
                  // followed (kRenamableLink)
};

// Whether what has a name in the folder `folder` (`descriptor`, O_PATH) of status `folderStatus`,
// of status `taken`, may be taken as the process user's choice (rule 6): anything where others may
// not write; where they may, a link only in a sticky folder, and there, as a FIFO or a file
// anywhere, only when it is root's, the process user's or the folder owner's.
Taking MayTakeIn(int descriptor, const struct stat& folderStatus, const struct stat& taken);

// Whether others than root, the process user and its owner may rename what is in the folder
// `descriptor` (O_PATH) of status `folderStatus` (rule 6): others may write to it and it is not
// sticky.
bool OthersMayRenameIn(int descriptor, const struct stat& folderStatus);

// What a folder others may write to is, in the programs' words, for a refusal of what another user
// has in it: "a sticky folder that anyone may write to" (a link's, in /tmp), "a sticky folder that
// others may write to" (a FIFO's or file's, in /tmp), "a folder that others may write to".
std::string SharedFolderWords(const struct stat& folder, bool link);

// "the folder 'P' belongs to another user (uid N)" for what has status `status` at `path` (a
// folder, a file or a symbolic link), with ", in IN" where `in` (SharedFolderWords) is not empty.
std::string BelongsToAnother(const struct stat& status, const std::string& path, const std::string& in);

// Why what `descriptor` stands for (a folder; or a file, FIFO or device in the folder `holder`) may
// not be trusted as code or as a key, by rules 1 to 4: for the first from the top down that breaks
// one, "the folder 'P' belongs to another user (uid N)", with ", in a sticky folder that anyone may
// write to" where it is in one; "the file 'P' of uid N may be written by other users: WHO"
// (OthersMayWrite); "the folder above 'P' cannot be reached: REASON". P is the path the system
// gives the descriptor; where it gives none (no /proc), `path` for what `descriptor` stands for,
// `holderPath` for `holder`, and "/.." after the one below for each folder above. Empty when it may
// be trusted. What a walk reached: posix::Untrusted (PathWalk.h), which adds rule 5.
std::string Untrusted(int descriptor, const std::string& path, int holder, const std::string& holderPath);

}  // namespace posix
