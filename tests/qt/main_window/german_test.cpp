// Qt's own texts and formats in German whatever the environment says: this suite runs
// with LANG=C.UTF-8 and no LC_ALL, where Qt would otherwise show English sizes and dates.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QtTest>

#include "qt/main_window/file_open_dialog.h"
#include "qt/main_window/german_locale.h"

using namespace lumvex;

class GermanTest : public QObject {
    Q_OBJECT

  private slots:
    void fileDialogShowsGermanSizesDatesAndTexts() {
        QTemporaryDir folder;
        QFile empty(folder.filePath("leer.zzq"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QFile some(folder.filePath("etwas.zzq"));
        QVERIFY(some.open(QIODevice::WriteOnly));
        some.write(QByteArray(3000, 'x'));
        some.close();

        QWidget owner;
        FileOpenDialog open(&owner);
        auto& dialog = open.dialog();
        dialog.setDirectory(folder.path());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        auto const row = [&](const char* name, int column) {
            return model->index(folder.filePath(name)).siblingAtColumn(column).data().toString();
        };
        QTRY_VERIFY(!row("etwas.zzq", 1).isEmpty());
        QCOMPARE(row("leer.zzq", 1), QString("0 Bytes"));
        QCOMPARE(row("etwas.zzq", 1), QString("2,93 KiB"));
        QVERIFY2(!row("etwas.zzq", 2).contains("unknown"), qPrintable(row("etwas.zzq", 2)));
        auto const date = QFileInfo(some).lastModified().toString("dd.MM.yy");
        QVERIFY2(row("etwas.zzq", 3).startsWith(date), qPrintable(row("etwas.zzq", 3)));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Größe"));
        QStringList buttons;
        for (auto* button : dialog.findChild<QDialogButtonBox*>()->buttons()) {
            buttons << button->text().remove('&');
        }
        QCOMPARE(buttons, (QStringList{"Öffnen", "Abbrechen"}));
        dialog.reject();
    }
};

int main(int argc, char* argv[]) {
    prepareGermanEnvironment();
    QApplication application(argc, argv);
    useGermanEverywhere(application);
    GermanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "german_test.moc"
