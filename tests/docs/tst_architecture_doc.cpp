// docs/architecture.md stays true: every file and folder of the source tree it names is there,
// every page it links to is there, and every controller class of src/ is named on it with its
// header. No database and no build output: the source tree is read as it is.
#include "support/testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString sourcePath(const QString& relative) {
    return QStringLiteral(VAHA_TEST_SOURCE_DIR "/") + relative;
}

QString page() {
    return QString::fromUtf8(
        vaha::test::readFile(sourcePath(QStringLiteral("docs/architecture.md"))));
}

// The texts the page sets in backquotes, one each, in the page's order.
QStringList quotedTexts(const QString& text) {
    static const QRegularExpression quoted(QStringLiteral("`([^`\\n]+)`"));
    QStringList texts;
    for (const QRegularExpressionMatch& m : quoted.globalMatch(text))
        texts.append(m.captured(1).trimmed());
    texts.removeDuplicates();
    return texts;
}

bool isSourceFolder(const QString& relative) {
    return !relative.isEmpty() && QFileInfo(sourcePath(relative)).isDir();
}

// The source-tree path a quoted text names, relative to the tree; empty when it names none.
// "src/app", "tests/support/childbyname.h" and "tools/screenshots/" name themselves;
// "util/log.h" is a file of src/; a build tree ("build/dev") is made by the build and a site
// file ("../trivon05.ini") lives at the site, so neither is the tree's.
QString namedPath(const QString& text) {
    if (!text.contains(u'/') || text.contains(u' ') || text.contains(u'<'))
        return {};
    const QString first = text.section(u'/', 0, 0);
    if (first == QStringLiteral("build") || first == QStringLiteral(".."))
        return {};
    QString path = text;
    while (path.endsWith(u'/'))
        path.chop(1);
    if (isSourceFolder(first))
        return path;
    if (isSourceFolder(QStringLiteral("src/") + first))
        return QStringLiteral("src/") + path;
    return {}; // a text with a slash that names no folder ("ČÍSLO/ROK")
}

// A source file named without its folder ("logon.h", "ticketentryform.ui", "commandline.*").
bool namesBareSourceFile(const QString& text) {
    static const QRegularExpression bare(
        QStringLiteral("^[A-Za-z0-9_-]+\\.(h|cpp|ui|cmake|in|cpp\\.in|sql|fr3|md|supp|\\*)$"));
    return bare.match(text).hasMatch();
}

// Whether `relative` is there; a '*' in its last part stands for any text.
bool existsInTree(const QString& relative) {
    if (!relative.contains(u'*'))
        return QFileInfo::exists(sourcePath(relative));
    const QFileInfo pattern(sourcePath(relative));
    return !QDir(pattern.path())
                .entryList({pattern.fileName()}, QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty();
}

// The tree's file names (build trees and git's own folder left out).
QStringList treeFileNames() {
    QStringList names;
    for (const QString& folder :
         QDir(sourcePath({})).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == QStringLiteral("build") || folder == QStringLiteral(".git"))
            continue;
        QDirIterator it(sourcePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(it.nextFileInfo().fileName());
    }
    return names;
}

// Controller classes defined in the headers of src/, with the header's file name.
QList<std::pair<QString, QString>> controllers() {
    static const QRegularExpression definition(
        QStringLiteral("^(?:class|struct) (\\w+Controller)\\b[^;\\n]*$"),
        QRegularExpression::MultilineOption);
    QList<std::pair<QString, QString>> found;
    QDirIterator it(sourcePath(QStringLiteral("src")), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo header = it.nextFileInfo();
        const QString text = QString::fromUtf8(vaha::test::readFile(header.filePath()));
        for (const QRegularExpressionMatch& m : definition.globalMatch(text))
            found.append({m.captured(1), header.fileName()});
    }
    return found;
}

} // namespace

class TestArchitectureDoc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The page does name the tree's files, so the checks below have something to check.
    void thePageNamesFilesAndControllers() {
        const QStringList texts = quotedTexts(page());
        const auto paths = std::count_if(texts.begin(), texts.end(),
                                         [](const QString& t) { return !namedPath(t).isEmpty(); });
        QVERIFY2(paths >= 20, qPrintable(QString::number(paths)));
        QVERIFY(!controllers().isEmpty());
    }

    void namedPathExists_data() {
        QTest::addColumn<QString>("path");
        for (const QString& text : quotedTexts(page())) {
            const QString path = namedPath(text);
            if (!path.isEmpty())
                QTest::newRow(qPrintable(text)) << path;
        }
    }
    void namedPathExists() {
        QFETCH(QString, path);
        QVERIFY2(existsInTree(path), qPrintable(path + QStringLiteral(" is not in the tree")));
    }

    void namedSourceFileExists_data() {
        QTest::addColumn<QString>("name");
        for (const QString& text : quotedTexts(page())) {
            if (namesBareSourceFile(text))
                QTest::newRow(qPrintable(text)) << text;
        }
    }
    void namedSourceFileExists() {
        QFETCH(QString, name);
        static const QStringList names = treeFileNames();
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(name));
        QVERIFY2(names.indexOf(wildcard) >= 0,
                 qPrintable(name + QStringLiteral(" is no file of the tree")));
    }

    void linkedPageExists_data() {
        QTest::addColumn<QString>("target");
        static const QRegularExpression link(QStringLiteral("\\]\\(([^)#\\s]+)"));
        QSet<QString> targets;
        for (const QRegularExpressionMatch& m : link.globalMatch(page())) {
            if (!m.captured(1).contains(QStringLiteral("://")))
                targets.insert(m.captured(1));
        }
        for (const QString& target : std::as_const(targets))
            QTest::newRow(qPrintable(target)) << target;
    }
    void linkedPageExists() {
        QFETCH(QString, target);
        QVERIFY2(existsInTree(QStringLiteral("docs/") + target),
                 qPrintable(target + QStringLiteral(" is not in docs/")));
    }

    // Written as "`OverviewController` (`overviewcontroller.h`…": the class, then its header.
    void everyControllerIsNamedWithItsHeader_data() {
        QTest::addColumn<QString>("naming");
        for (const auto& [name, header] : controllers())
            QTest::newRow(qPrintable(name)) << QStringLiteral("`%1` (`%2`").arg(name, header);
    }
    void everyControllerIsNamedWithItsHeader() {
        QFETCH(QString, naming);
        QVERIFY2(page().contains(naming), qPrintable(naming + QStringLiteral(" is missing")));
    }
};

QTEST_MAIN(TestArchitectureDoc)
#include "tst_architecture_doc.moc"
