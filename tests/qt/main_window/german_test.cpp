// Qt's own texts and formats in German whatever the environment says: this suite runs
// with LANG=C.UTF-8 and no LC_ALL, where Qt would otherwise show English sizes and dates.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "qt/main_window/file_open_dialog.h"
#include "qt/main_window/german_locale.h"

using namespace lumvex;

class GermanTest : public QObject {
    Q_OBJECT

  private slots:
    // Makes an empty file and a 3000-byte file in a temporary folder. It then opens the program's
    // file dialog and, from inside the dialog's modal loop, reads what Qt shows: sizes, type,
    // date, the size column's header and the button captions. 3000 bytes is 3000 / 1024 ≈ 2.93
    // KiB, which German formatting writes with a decimal comma.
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
        QStringList sizes;
        QString type;
        QString date;
        QString header;
        QStringList buttons;
        // The zero-delay timer fires only after chooseFile has entered the dialog's modal loop, so
        // activeModalWidget is the dialog by then. Results are captured by reference and checked
        // once chooseFile returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            dialog->setDirectory(folder.path());
            dialog->setViewMode(QFileDialog::Detail);
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto const row = [&](const char* name, int column) {
                return model->index(folder.filePath(name))
                    .siblingAtColumn(column)
                    .data()
                    .toString();
            };
            // The file system model fills its rows asynchronously. This waits until the nonempty
            // file's size column has text before anything is read.
            QTest::qWaitFor([&] { return !row("etwas.zzq", 1).isEmpty(); });
            sizes << row("leer.zzq", 1) << row("etwas.zzq", 1);
            type = row("etwas.zzq", 2);
            date = row("etwas.zzq", 3);
            header = model->headerData(1, Qt::Horizontal).toString();
            for (auto* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
                // Access-key markers are dropped so the captions compare as plain words.
                buttons << button->text().remove('&');
            }
            // Rejecting ends the modal loop; without it chooseFile would never return.
            dialog->reject();
        });
        open.chooseFile();
        QCOMPARE(sizes, (QStringList{"0 Bytes", "2,93 KiB"}));
        QVERIFY2(!type.contains("unknown"), qPrintable(type));
        // Only the day.month.two-digit-year prefix is compared, because the time that follows
        // depends on the moment of writing.
        QVERIFY2(date.startsWith(QFileInfo(some).lastModified().toString("dd.MM.yy")),
                 qPrintable(date));
        QCOMPARE(header, QString("Größe"));
        QCOMPARE(buttons, (QStringList{"Öffnen", "Abbrechen"}));
    }
};

int main(int argc, char* argv[]) {
    // prepareGermanEnvironment runs before the QApplication exists, and useGermanEverywhere runs
    // once it does.
    prepareGermanEnvironment();
    QApplication application(argc, argv);
    useGermanEverywhere(application);
    GermanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "german_test.moc"
