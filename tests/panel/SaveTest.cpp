// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include "FileSizeLimit.h"
#include "PanelFixture.h"

namespace lcd::testing {

class SaveTest : public QObject {
    Q_OBJECT
  private slots:
    void savedPictureShowsAgain();
    void aFailedSaveSaysWhyAndLeavesNothing_data();
    void aFailedSaveSaysWhyAndLeavesNothing();
};

namespace {

QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

void SaveTest::savedPictureShowsAgain() {
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // display on, cleared, banner
    const ModuleSnapshot banner = panel.form->Module().Snapshot();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    panel.dialogs->saveAs = folder.filePath("picture.bmp");
    QVERIFY(panel.TriggerModuleMenu("Save picture..."));
    panel.dialogs->saveAs = folder.filePath("picture.png");
    QVERIFY(panel.TriggerModuleMenu("Save picture..."));
    QVERIFY(panel.shown.isEmpty());
    QCOMPARE(Files(folder.path()), (QStringList{"picture.bmp", "picture.png"}));
    QCOMPARE(QFile(folder.filePath("picture.bmp")).size(), 1086);
    QFile png(folder.filePath("picture.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray header = png.read(26);
    QCOMPARE(header.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(header[24]), 1);  // bit depth

    // Cleared, then the saved bitmap shown again: the module shows the banner's pixels once more.
    QVERIFY(panel.ClickAndWait("Button3"));
    QVERIFY(panel.form->Module().Snapshot().VisiblePages() != banner.VisiblePages());
    panel.dialogs->openAnswer = folder.filePath("picture.bmp");
    panel.form->Button7Click();
    QVERIFY(panel.ClickAndWait("Button8"));
    QVERIFY(panel.shown.isEmpty());
    QVERIFY(panel.form->Module().Snapshot().VisiblePages() == banner.VisiblePages());
}

void SaveTest::aFailedSaveSaysWhyAndLeavesNothing_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");  // "missing folder", "file as folder" or "full disk"
    QTest::addColumn<QString>("reason");
    const QList<QPair<QString, QString>> saves{{"Save display image...", "shot.png"},
                                               {"Save picture...", "picture.bmp"},
                                               {"Save picture...", "picture.png"},
                                               {"Save bus trace...", "trace.vcd"}};
    for (const auto& [entry, name] : saves) {
        QTest::addRow("%s into a missing folder", qPrintable(name)) << entry << name << "missing folder"
                                                                    << "No such file or directory";
        QTest::addRow("%s into a file", qPrintable(name)) << entry << name << "file as folder"
                                                          << "Not a directory";
        QTest::addRow("%s on a full disk", qPrintable(name)) << entry << name << "full disk"
                                                             << "File too large";
    }
}

// A full disk is played by the file size limit: the kernel refuses a write past it with EFBIG, as it
// refuses one on a full file system with ENOSPC. Permissions cannot make a folder read-only for root, who
// runs CI, so a folder that is a file and one that is missing stand for a folder that cannot be written.
void SaveTest::aFailedSaveSaysWhyAndLeavesNothing() {
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    PanelFixture panel;
    panel.SetDelay("0");
    QVERIFY(panel.ClickAndWait("Button2"));  // a picture and a trace worth saving
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile notAFolder(folder.filePath("file"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString earlier = "the earlier file";
    QFile existing(folder.filePath(name));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QCOMPARE(existing.write(earlier.toUtf8()), earlier.size());
    existing.close();

    const QString path = where == "missing folder"   ? folder.filePath("no such folder/" + name)
                         : where == "file as folder" ? folder.filePath("file/" + name)
                                                     : folder.filePath(name);
    panel.dialogs->saveAs = path;
    {
        std::optional<FileSizeLimit> limit;
        if (where == "full disk") {
            limit.emplace(64);
            QVERIFY(limit->Active());
        }
        QVERIFY(panel.TriggerModuleMenu(entry));
    }

    QCOMPARE(panel.shown.size(), 1);
    QVERIFY2(panel.shown[0].text.contains(path), qPrintable(panel.shown[0].text));
    QVERIFY2(panel.shown[0].text.contains(reason), qPrintable(panel.shown[0].text));
    QCOMPARE(Files(folder.path()), (QStringList{"file", name}));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(existing.readAll()), earlier);
    QCOMPARE(QFile(folder.filePath("file")).size(), 0);
}

}  // namespace lcd::testing

QTEST_MAIN(lcd::testing::SaveTest)
#include "SaveTest.moc"
