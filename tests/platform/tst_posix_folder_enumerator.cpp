/*
 * Tests a POSIX folder enumerator through the walks it starts. Each test calls startWalk on a
 * root, asks that walk to list folders into a FolderListing, either with sizes or with names and
 * types only, and checks the subfolders, file count and byte total it reports. A refused listing
 * leaves the listing empty and does not stop the walk. Parsed mount tables decide which kernel
 * pseudo file systems count as empty. Tests that change permissions, users, mounts or the root run
 * the walk in a child process.
 */
#include "platform/mount_table.h"
#include "platform/posix_folder_enumerator.h"
#include "support/byte_count_text.h"
#include "support/child_process.h"
#include "support/fixture_tree.h"
#include "support/pseudo_file_systems.h"
#include "support/scan_records.h"
#include "support/test_main.h"

#include <QDir>
#include <QSet>

#include <grp.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies each subfolder name view into an owned byte array, so the check ignores the listing's
// order and does not depend on the listing's storage.
QSet<QByteArray> subFolderNames(const FolderListing &listing)
{
    QSet<QByteArray> names;
    for (const QByteArrayView name : listing.subFolders)
        names.insert(name.toByteArray());
    return names;
}

} // namespace

class TestPosixFolderEnumerator : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests that walk in the test process; each of them starts a fresh walk from it.
    PosixFolderEnumerator m_fileSystem;

private slots:
    void countsEveryEntryWithoutFollowingLinks()
    {
        FixtureTree tree;
        // In these specs "name=N" is an N-byte file, a closing "/" is a folder and "a->b" is a
        // symbolic link. "huge" is past 2^32 bytes, so the total must not wrap at 32 bits.
        tree.make({"sub/inner=1", ".dot=3", ".dotted/x=1", "file=10", "huge=5368709120", "to-sub->sub", "dangling->nowhere"});
        const auto walk = m_fileSystem.startWalk(tree.path());
        FolderListing listing;
        QVERIFY(walk->list(tree.path(), EntryDetail::WithSizes, listing));
        // The link to "sub" is not a folder here, and ".dotted" is passed over with the other
        // dot-names.
        QCOMPARE(subFolderNames(listing), (QSet<QByteArray>{"sub"}));
        // The links count at their own lengths (3 and 7); the dot names not at all.
        QCOMPARE(listing.files, 4);
        // Worked: file, huge, to-sub and dangling make 4 files; bytes are 10 + 5368709120 + 3 + 7.
        QCOMPARE(listing.fileBytes, ByteCount(10 + 5368709120ULL + 3 + 7));
    }

    void namesAndTypesAlone()
    {
        FixtureTree tree;
        tree.make({"sub/", "file=10", "to-sub->sub", ".dotted/"});
        const auto walk = m_fileSystem.startWalk(tree.path());
        FolderListing listing;
        QVERIFY(walk->list(tree.path(), EntryDetail::NamesAndTypes, listing));
        QCOMPARE(subFolderNames(listing), (QSet<QByteArray>{"sub"}));
        // Worked: "file" and the link "to-sub" are the 2 files; ".dotted" and "sub" are not
        // counted.
        QCOMPARE(listing.files, 2);
        // NamesAndTypes reads no sizes, so the file's 10 bytes are not added.
        QCOMPARE(listing.fileBytes, ByteCount(0));
    }

    // Each row is a path that the walk must refuse while it still lists the tree itself.
    void whatCannotBeListed_data()
    {
        QTest::addColumn<QByteArray>("relativePath");
        QTest::newRow("missing folder") << QByteArray("missing/");
        QTest::newRow("a file") << QByteArray("file/");
        QTest::newRow("a link to a folder, below the first folder listed") << QByteArray("sub/to-other/");
        // The link is refused, so nothing reached through it may be listed either, though
        // "other/deeper/" exists.
        QTest::newRow("a folder below a link") << QByteArray("sub/to-other/deeper/");
        QTest::newRow("above the root") << QByteArray("../");
        QTest::newRow("above the root from below it") << QByteArray("sub/../../");
    }

    void whatCannotBeListed()
    {
        QFETCH(QByteArray, relativePath);
        FixtureTree tree;
        tree.make({"sub/", "other/x=1", "other/deeper/", "file=1", "sub/to-other->../other"});
        const auto walk = m_fileSystem.startWalk(tree.path());
        FolderListing listing;
        QVERIFY(walk->list(tree.path(), EntryDetail::WithSizes, listing));
        QVERIFY(!walk->list(tree.path() + relativePath, EntryDetail::WithSizes, listing));
        // The listing was filled by the root's listing above, so this checks that a refusal clears
        // it rather than leaving old figures.
        QVERIFY(listing.subFolders.empty());
        QCOMPARE(listing.files, 0);
        // The walk goes on after a failure.
        QVERIFY(walk->list(tree.path() + "other/", EntryDetail::WithSizes, listing));
        // Worked: "other/" holds x and the folder "deeper", so exactly 1 file.
        QCOMPARE(listing.files, 1);
    }

    void aFolderOutsideTheRoot()
    {
        FixtureTree tree;
        tree.make({"root/a/", "beside/x=1"});
        const auto walk = m_fileSystem.startWalk(tree.path() + "root/");
        FolderListing listing;
        // "beside/" is a sibling of the walk's root, not below it, so it is refused even though it
        // exists.
        QVERIFY(!walk->list(tree.path() + "beside/", EntryDetail::WithSizes, listing));
        QVERIFY(walk->list(tree.path() + "root/", EntryDetail::WithSizes, listing));
        QCOMPARE(subFolderNames(listing), (QSet<QByteArray>{"a"}));
    }

    void listsInAnyOrderWithinOneWalk()
    {
        FixtureTree tree;
        tree.make({"a/b/c/x=1", "d/y=2"});
        const auto walk = m_fileSystem.startWalk(tree.path());
        FolderListing listing;
        // Folders are revisited, the root twice in a row, to check that earlier listings do not
        // change later ones.
        const QList<QByteArray> order = {"a/b/c/", "d/", "", "", "a/b/c/", "a/", "a/b/c/", "a/b/"};
        for (const QByteArray &relativePath : order) {
            QVERIFY2(walk->list(tree.path() + relativePath, EntryDetail::WithSizes, listing), relativePath.constData());
            // Worked: a, a/b, a/b/c and d each hold one entry (b, c, x, y); the root holds a and
            // d, so it expects 2.
            QCOMPARE(listing.files + qint64(listing.subFolders.size()), 1 + qint64(relativePath.isEmpty()));
        }
    }

    void pathsLongerThanTheSystemTakes()
    {
        // 50 levels of 200-byte names: 10,000 bytes of path, made one level at a time.
        FixtureTree tree;
        const QByteArray name(200, 'n');
        // The 9-byte file lies at the bottom of the 50-level chain, the only file counted at that
        // depth.
        tree.makeDeepChain("deep", 50, 9, name);
        QByteArray path = tree.path() + "deep/";
        for (int level = 0; level < 50; ++level)
            path += name + '/';
        // Worked: 50 levels of 200 bytes plus a separator each make 10,050 bytes before the tree's
        // prefix, too long for one system call on the path.
        QVERIFY(path.size() > PATH_MAX);
        FolderListing listing;
        const auto fromAbove = m_fileSystem.startWalk(tree.path());
        QVERIFY(fromAbove->list(path, EntryDetail::WithSizes, listing));
        QCOMPARE(listing.fileBytes, ByteCount(9));
        // Chosen as the root itself, such a folder is opened the long way.
        const auto fromThere = m_fileSystem.startWalk(path);
        QVERIFY(fromThere->list(path, EntryDetail::WithSizes, listing));
        QCOMPARE(listing.fileBytes, ByteCount(9));
    }

    void pseudoFileSystemsFromTheMountTable()
    {
        // Lines follow the kernel's mountinfo layout: the mount point is the fifth field, and the
        // file system type follows the lone "-".
        const MountTable mounts = MountTable::parse(
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "23 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8g\n"
            "24 23 0:6 / /dev/shm rw shared:3 - tmpfs tmpfs rw\n"
            "25 22 0:7 / /proc rw shared:4 master:9 - proc proc rw\n"
            "26 22 0:8 / /mnt/with\\040space rw - ext4 /dev/sdb1 rw\n"
            "27 22 0:9 / /srv rw - btrfs /dev/sdc1 rw\n"
            "28 22 0:10 / /net rw - nfs4 server:/export rw\n");
        QVERIFY(mounts.isPseudoMount("/dev"));
        QVERIFY(mounts.isPseudoMount("/proc"));
        // A tmpfs mounted below /dev is not a pseudo mount itself, and files below it count as
        // ordinary.
        QVERIFY(!mounts.isPseudoMount("/dev/shm"));
        QVERIFY(!mounts.isPseudoMount("/"));
        QVERIFY(mounts.isOnPseudoFileSystem("/dev/block"));
        QVERIFY(mounts.isOnPseudoFileSystem("/proc/self"));
        QVERIFY(!mounts.isOnPseudoFileSystem("/dev/shm/x"));
        QVERIFY(!mounts.isOnPseudoFileSystem("/home/user"));
        // The mountinfo escape \040 is read back as a space in the mount point.
        QVERIFY(mounts.isMountPoint("/mnt/with space"));
        QVERIFY(mounts.listsWholeFolders("/home/user"));
        QVERIFY(mounts.listsWholeFolders("/dev/shm/x"));
        // Inside /proc a folder is not listed whole, while an ordinary path or a tmpfs is.
        QVERIFY(!mounts.listsWholeFolders("/proc/self"));
        // Where a folder may be another device with no mount of its own, one file system
        // is told by every folder's device.
        QVERIFY(mounts.changesDeviceWithoutMounts("/srv/volume"));
        QVERIFY(mounts.changesDeviceWithoutMounts("/net/home"));
        QVERIFY(!mounts.changesDeviceWithoutMounts("/home/user"));
        // Mount points below a folder come back relative to it: "/dev/shm" below "/dev" is "shm".
        const QList<QByteArray> below = mounts.mountPointsBelow("/dev");
        QCOMPARE(QSet<QByteArray>(below.begin(), below.end()), (QSet<QByteArray>{"shm"}));
    }

    // What a listing tells beside its figures: whether the system refused to read the
    // folder, and whether dot-names were passed over. Root reads every folder, so the
    // listing runs as nobody in a child process.
    void aListingTellsWhatItLeftOut_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("told"); // listed, unreadable, hidden names, reachable: "1/0"
        QTest::newRow("plain") << QByteArray("plain/") << QByteArray("1001");
        QTest::newRow("dot-names") << QByteArray("dotted/") << QByteArray("1011");
        QTest::newRow("only a dot-folder") << QByteArray("dotfolder/") << QByteArray("1011");
        QTest::newRow("empty: . and .. are no dot-names") << QByteArray("empty/") << QByteArray("1001");
        // The fixture sets this folder's mode to 0, so as nobody it exists but cannot be read, and
        // neither can anything below it.
        QTest::newRow("no read permission") << QByteArray("locked/") << QByteArray("0100");
        QTest::newRow("below a folder without permission") << QByteArray("locked/inner/") << QByteArray("0100");
        // "gone/" is never made, so the listing fails without being marked unreadable.
        QTest::newRow("gone") << QByteArray("gone/") << QByteArray("0000");
        QTest::newRow("a file, not a folder") << QByteArray("file/") << QByteArray("0000");
        QTest::newRow("a link to a folder") << QByteArray("link/") << QByteArray("0000");
    }

    void aListingTellsWhatItLeftOut()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, told);
        FixtureTree tree;
        tree.make({"plain/a=1", "dotted/.a=1", "dotted/b=1", "dotfolder/.git/x=1", "empty/", "locked/inner/x=1", "file=1",
                   "link->plain"});
        // Set in the parent before the fork, so the child as nobody meets the folder already
        // locked.
        QVERIFY(::chmod((tree.path() + "locked").constData(), 0) == 0);
        const QByteArray root = tree.path();
        const std::optional<QByteArray> output = runAsNobodyInChild([&]() -> QByteArray {
            PosixFolderEnumerator fileSystem;
            const auto walk = fileSystem.startWalk(root);
            FolderListing listing;
            const bool listed = walk->list(root + folder, EntryDetail::WithSizes, listing);
            // Whether it can be reached, asked of a fresh walk, agrees with the listing.
            const bool reachable = fileSystem.startWalk(root)->reachable(root + folder);
            // One digit for each of the four columns, for example "1011" for dotted/: listed,
            // readable, dot-names skipped, reachable.
            return QByteArray::number(listed) + QByteArray::number(listing.unreadable) + QByteArray::number(listing.hiddenNames)
                + QByteArray::number(reachable);
        });
        // Restored before any check, so a failing QVERIFY below cannot return with the folder
        // still locked.
        QVERIFY(::chmod((tree.path() + "locked").constData(), 0700) == 0);
        QVERIFY(output);
        QCOMPARE(*output, told);
    }

    void pseudoMountsRightBelowTheFileSystemRoot_data()
    {
        QTest::addColumn<QByteArray>("mountPoint");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("/proc") << QByteArray("proc") << true;
        QTest::newRow("/sys") << QByteArray("sys") << true;
        QTest::newRow("/dev") << QByteArray("dev") << true;
        // Mounts nested below /sys count as pseudo file systems in their own right.
        QTest::newRow("/sys/kernel/debug, deeper") << QByteArray("sys/kernel/debug") << true;
        QTest::newRow("/sys/fs/cgroup, deeper") << QByteArray("sys/fs/cgroup") << true;
        // A tmpfs is not a pseudo file system, like the /dev/shm case above.
        QTest::newRow("/run, a tmpfs") << QByteArray("run") << false;
        QTest::newRow("/home, a disk") << QByteArray("home") << false;
    }

    void pseudoMountsRightBelowTheFileSystemRoot()
    {
        QFETCH(QByteArray, mountPoint);
        QFETCH(bool, pseudo);
        const MountTable mounts = MountTable::parse(
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "23 22 0:22 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
            "24 22 0:5 / /proc rw,nosuid shared:12 - proc proc rw\n"
            "25 22 0:6 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8g\n"
            "26 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
            "27 23 0:7 / /sys/kernel/debug rw,relatime shared:15 - debugfs debugfs rw\n"
            "28 23 0:26 / /sys/fs/cgroup rw shared:9 - cgroup2 cgroup2 rw\n"
            "29 22 8:2 / /home rw,relatime shared:30 - ext4 /dev/sda2 rw\n");
        // A walk from "/" finds each mount point by its path below the root.
        QVERIFY(mounts.mountPointsBelow("/").contains(mountPoint));
        QCOMPARE(mounts.isPseudoMount("/" + mountPoint), pseudo);
        QCOMPARE(mounts.isOnPseudoFileSystem("/" + mountPoint + "/x"), pseudo);
    }

    void pseudoFileSystemsBelowTheRootCountAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("root"); // below the tree; "/" for the tree made the file system's root
        QTest::addColumn<QByteArray>("records");
        // Worked: the root's figure 12 is x's 5 plus a/y's 7, and a/ has 7; each proc and sys
        // records 0, with nothing inside counted.
        const QByteArray whole = "=112\na/=17\na/proc/=00\na/sys/=00\nproc/=00\nsys/=00\n";
        QTest::newRow("mounts as children and grandchildren") << QByteArray("") << whole;
        QTest::newRow("mounts as children") << QByteArray("a/") << QByteArray("=17\nproc/=00\nsys/=00\n");
        QTest::newRow("/ as the root, /proc and /sys its children") << QByteArray("/") << whole;
    }

    void pseudoFileSystemsBelowTheRootCountAsEmpty()
    {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, records);
        FixtureTree tree;
        tree.make({"x=5", "proc/", "sys/", "a/y=7", "a/proc/", "a/sys/"});
        const QByteArray path = tree.path();
        // The mounts live in a private mount namespace, gone when the child ends. With
        // the tree as the root of the child's file system, its own proc tells the walk
        // what is mounted where.
        const std::optional<QByteArray> output = runInChild([&]() -> std::optional<QByteArray> {
            // The recursive private remount keeps the proc and sysfs mounts below from spreading
            // to the host's namespace.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return QByteArray("unsupported");
            for (const QByteArray &folder : {path, path + "a/"}) {
                if (::mount("proc", (folder + "proc").constData(), "proc", 0, nullptr) != 0
                    || ::mount("sysfs", (folder + "sys").constData(), "sysfs", 0, nullptr) != 0)
                    return QByteArray("unsupported");
            }
            QByteArray start = path + root;
            // After chroot the tree is the file system's root, so "/proc" and "/sys" are its own
            // mounts and the walk starts at "/".
            if (root == "/") {
                if (::chroot(path.constData()) != 0 || ::chdir("/") != 0)
                    return QByteArray("unsupported");
                start = "/";
            }
            PosixFolderEnumerator fileSystem;
            return serialized(scanRecords(fileSystem, start, 1));
        });
        QVERIFY(output);
        // Any failed unshare, mount or chroot reports "unsupported", which turns into a skip
        // rather than a failure.
        if (*output == "unsupported")
            QSKIP("no mounting of proc and sysfs here (needs root)");
        QCOMPARE(*output, records);
    }

    void theRealRootsPseudoFileSystemsAreNotListed_data()
    {
        addPseudoFileSystemRows();
    }

    void theRealRootsPseudoFileSystemsAreNotListed()
    {
        QFETCH(QByteArray, folder);
        // The folder rows end in "/", which is dropped before asking the mount table.
        if (!MountTable::read().isOnPseudoFileSystem(folder.chopped(1)))
            QSKIP("no kernel pseudo file system there on this machine");
        // Only the root and the one folder are listed: the walk from "/" goes no further.
        const auto walk = m_fileSystem.startWalk("/");
        FolderListing listing;
        QVERIFY(walk->list("/", EntryDetail::NamesAndTypes, listing));
        // Listing the root first and then refusing the pseudo folder shows that the walk from "/"
        // stops at it.
        QVERIFY(!walk->list(folder, EntryDetail::WithSizes, listing));
        QVERIFY(listing.subFolders.empty());
        QCOMPARE(listing.files, 0);
    }
};

ZK_TEST_GUILESS_MAIN(TestPosixFolderEnumerator)
#include "tst_posix_folder_enumerator.moc"
