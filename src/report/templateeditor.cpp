/*
 * Applies the designer's edits to a template held by reference. It tracks the shown page, a
 * selection of either one object or one bare band, and a modified flag. Every content change goes
 * through `touch`, which sets the flag and emits `changed`; selection changes emit
 * `selectionChanged`. Object positions are band-relative, so hit tests and page rectangles add the
 * band's place from `Page::bandRect`. `page()` uses `at()` and throws on a report without pages,
 * which `ensurePage` or the emptiness checks in the callers guard against.
 */
#include "report/templateeditor.h"

#include "util/error.h"

#include <QMarginsF>
#include <cmath>

namespace vaha::report {

double roundMm(double v) {
    // Example: 3.14159 becomes 3.14, and -0.001 rounds to -0, which the next line turns into 0.
    const double r = std::round(v * 100) / 100;
    return r == 0 ? 0 : r; // no "-0"
}

TemplateEditor::TemplateEditor(ReportTemplate& report, QObject* parent)
    : QObject(parent), m_report(report) {}

void TemplateEditor::touch() {
    m_modified = true;
    Q_EMIT changed();
}

void TemplateEditor::ensurePage() {
    // Only an empty report changes here; a report that has pages keeps `m_page` as it is.
    if (m_report.pages.empty()) {
        m_report.pages.push_back(newPage(QStringLiteral("Page1")));
        m_page = 0;
        touch();
    }
}

const TextObject* TemplateEditor::object(const ObjectRef& ref) const {
    // `isValid` rejects negative indexes, and each remaining index is checked against the current
    // template. A ref past the end at any level therefore yields null.
    if (!ref.isValid() || ref.page >= int(m_report.pages.size()))
        return nullptr;
    const Page& p = m_report.pages[std::size_t(ref.page)];
    if (ref.band >= int(p.bands.size()))
        return nullptr;
    const Band& b = p.bands[std::size_t(ref.band)];
    if (ref.object >= int(b.objects.size()))
        return nullptr;
    return &b.objects[std::size_t(ref.object)];
}

TextObject* TemplateEditor::selectedObject() {
    return const_cast<TextObject*>(object(m_selection));
}

void TemplateEditor::select(const ObjectRef& ref) {
    // A ref that points at no object clears the selection, and a valid ref also selects its band.
    // Both parts must be unchanged before the emit is skipped.
    const ObjectRef next = object(ref) ? ref : ObjectRef();
    const int band = next.isValid() ? next.band : -1;
    if (next == m_selection && band == m_band)
        return;
    m_selection = next;
    m_band = band;
    Q_EMIT selectionChanged();
}

bool TemplateEditor::selectByName(const QString& name) {
    for (int p = 0; p < int(m_report.pages.size()); ++p) {
        const Page& page = m_report.pages[std::size_t(p)];
        for (int b = 0; b < int(page.bands.size()); ++b) {
            const Band& band = page.bands[std::size_t(b)];
            for (int o = 0; o < int(band.objects.size()); ++o) {
                if (band.objects[std::size_t(o)].name.compare(name, Qt::CaseInsensitive) == 0) {
                    // The shown page switches to the object's page first, so `page()` refers to
                    // that page when `select` and later edits run.
                    if (p != m_page) {
                        m_page = p;
                        Q_EMIT changed();
                    }
                    select({p, b, o});
                    return true;
                }
            }
        }
    }
    return false;
}

void TemplateEditor::selectBand(int band) {
    // No page, or an out-of-range band, means no band is selected; the object selection is dropped
    // either way.
    if (m_report.pages.empty() || band < 0 || band >= int(page().bands.size()))
        band = -1;
    if (!m_selection.isValid() && m_band == band)
        return;
    m_selection = ObjectRef();
    m_band = band;
    Q_EMIT selectionChanged();
}

void TemplateEditor::clearSelection() {
    selectBand(-1);
}

QRectF TemplateEditor::bandRectOnPage(int band) const {
    if (m_report.pages.empty() || band < 0 || band >= int(page().bands.size()))
        return {};
    return page().bandRect(std::size_t(band));
}

QRectF TemplateEditor::objectRectOnPage(const ObjectRef& ref) const {
    // Example: a band whose rectangle starts at (10, 40) puts an object with left 5 and top 3 at
    // (15, 43) on the page.
    const TextObject* o = object(ref);
    if (!o)
        return {};
    const Page& p = m_report.pages[std::size_t(ref.page)];
    return o->rect().translated(p.bandRect(std::size_t(ref.band)).topLeft());
}

ObjectRef TemplateEditor::objectAt(QPointF point) const {
    if (m_report.pages.empty())
        return {};
    const Page& p = page();
    // Drawn in order, so the last one under the point is on top.
    for (int b = int(p.bands.size()) - 1; b >= 0; --b) {
        const Band& band = p.bands[std::size_t(b)];
        for (int o = int(band.objects.size()) - 1; o >= 0; --o) {
            if (objectRectOnPage({m_page, b, o}).contains(point))
                return {m_page, b, o};
        }
    }
    return {};
}

int TemplateEditor::bandAt(QPointF point) const {
    if (m_report.pages.empty())
        return -1;
    // Searches only the shown page, last band first, in the same order as `objectAt`.
    for (int b = int(page().bands.size()) - 1; b >= 0; --b) {
        if (bandRectOnPage(b).contains(point))
            return b;
    }
    return -1;
}

void TemplateEditor::moveBy(double dx, double dy) {
    // Nothing keeps the object inside its band, and each coordinate is rounded after the shift.
    if (TextObject* o = selectedObject()) {
        o->left = roundMm(o->left + dx);
        o->top = roundMm(o->top + dy);
        touch();
    }
}

void TemplateEditor::resizeBy(double dw, double dh) {
    if (TextObject* o = selectedObject()) {
        // Example: a 5 mm height shrunk by 7 becomes 1 mm, not -2.
        o->width = roundMm(std::max(1.0, o->width + dw));
        o->height = roundMm(std::max(1.0, o->height + dh));
        touch();
    }
}

// The rectangle is in band coordinates, and width and height get the same 1 mm floor as
// `resizeBy`.
void TemplateEditor::setGeometry(const QRectF& r) {
    if (TextObject* o = selectedObject()) {
        o->left = roundMm(r.left());
        o->top = roundMm(r.top());
        o->width = roundMm(std::max(1.0, r.width()));
        o->height = roundMm(std::max(1.0, r.height()));
        touch();
    }
}

void TemplateEditor::setText(const QString& text) {
    TextObject* o = selectedObject();
    // Only a real change marks the template modified. The alignment, wrap and format setters below
    // call `touch` even when the value is the same.
    if (o && o->text != text) {
        o->text = text;
        touch();
    }
}

void TemplateEditor::setFont(const TextFont& font) {
    TextObject* o = selectedObject();
    if (o && !(o->font == font)) {
        o->font = font;
        touch();
    }
}

void TemplateEditor::setHAlign(HAlign align) {
    if (TextObject* o = selectedObject()) {
        o->hAlign = align;
        touch();
    }
}

void TemplateEditor::setVAlign(VAlign align) {
    if (TextObject* o = selectedObject()) {
        o->vAlign = align;
        touch();
    }
}

void TemplateEditor::setWordWrap(bool wrap) {
    if (TextObject* o = selectedObject()) {
        o->wordWrap = wrap;
        touch();
    }
}

void TemplateEditor::setFormat(const QString& format) {
    if (TextObject* o = selectedObject()) {
        o->format = format;
        touch();
    }
}

void TemplateEditor::rename(const QString& name) {
    TextObject* o = selectedObject();
    // The early return compares the untrimmed name exactly, so " Memo1" given for Memo1 still goes
    // on to trimming and the checks.
    if (!o || o->name == name)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw Error(QStringLiteral("Objekt musí mít jméno."));
    // The object itself is excluded, so changing only the letter case of its own name passes.
    if (nameTaken(trimmed, o))
        throw Error(QStringLiteral("Objekt se jménem %1 už existuje.").arg(trimmed));
    o->name = trimmed;
    touch();
}

bool TemplateEditor::nameTaken(QStringView name, const TextObject* except) const {
    for (const Page& p : m_report.pages) {
        for (const Band& b : p.bands) {
            for (const TextObject& o : b.objects) {
                if (&o != except && o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

QString TemplateEditor::uniqueObjectName() const {
    // The lowest free number wins: with Memo1 and Memo3 present, Memo2 is returned.
    for (int n = 1;; ++n) {
        QString name = QStringLiteral("Memo%1").arg(n);
        if (!nameTaken(name, nullptr))
            return name;
    }
}

ObjectRef TemplateEditor::addTextObject(int band, QPointF point) {
    ensurePage();
    Page& p = page();
    // A page without bands gets a 50 mm report title, so the new object always has a band to go
    // into, and an invalid index then falls back to band 0.
    if (p.bands.empty())
        p.bands.push_back({BandType::ReportTitle, QStringLiteral("ReportTitle1"), 50, {}, {}});
    if (band < 0 || band >= int(p.bands.size()))
        band = 0;
    TextObject o = newTextObject(uniqueObjectName(), roundMm(point.x()), roundMm(point.y()));
    o.text = QStringLiteral("Text");
    auto& objects = p.bands[std::size_t(band)].objects;
    objects.push_back(o);
    // `changed` is emitted before `select` emits `selectionChanged`, and the new object is the
    // last one in its band.
    touch();
    const ObjectRef ref{m_page, band, int(objects.size()) - 1};
    select(ref);
    return ref;
}

void TemplateEditor::deleteSelected() {
    // The selection's band and object indexes are applied to the shown page. Objects behind the
    // deleted one move down one index, and only the band stays selected.
    if (!selectedObject())
        return;
    auto& objects = page().bands[std::size_t(m_selection.band)].objects;
    objects.erase(objects.begin() + m_selection.object);
    const int band = m_selection.band;
    touch();
    m_selection = ObjectRef();
    m_band = band;
    Q_EMIT selectionChanged();
}

void TemplateEditor::setBandHeight(int band, double height) {
    if (m_report.pages.empty() || band < 0 || band >= int(page().bands.size()))
        return;
    // Heights below 1 mm are raised to 1, and the template is marked modified even when the value
    // is the same.
    page().bands[std::size_t(band)].height = roundMm(std::max(1.0, height));
    touch();
}

void TemplateEditor::setBandDataSet(int band, const QString& dataSet) {
    if (m_report.pages.empty() || band < 0 || band >= int(page().bands.size()))
        return;
    Band& b = page().bands[std::size_t(band)];
    // A data band always names its data set: an empty name is not taken.
    if (dataSet.trimmed().isEmpty() || b.dataSet == dataSet.trimmed())
        return;
    // The name is stored trimmed, so " Sales " given for a band that already names Sales changes
    // nothing.
    b.dataSet = dataSet.trimmed();
    touch();
}

void TemplateEditor::setPageSetup(const PageSetup& setup) {
    ensurePage();
    Page& p = page();
    p.paper = setup.paperNumber;
    p.orientation = setup.orientation;
    // A known paper's size wins over `setup.size`, so A5 in landscape becomes 210 x 148 mm. For
    // Custom or an unknown number, `setup.size` is taken as already oriented.
    QSizeF size = paper::portraitSize(setup.paperNumber);
    if (size.isEmpty())
        size = setup.size;
    else if (setup.orientation == Orientation::Landscape)
        size.transpose();
    p.width = roundMm(size.width());
    p.height = roundMm(size.height());
    p.marginLeft = roundMm(setup.margins.left());
    p.marginTop = roundMm(setup.margins.top());
    p.marginRight = roundMm(setup.margins.right());
    p.marginBottom = roundMm(setup.margins.bottom());
    touch();
}

void TemplateEditor::setVariables(const std::vector<Variable>& variables) {
    // Nothing is marked modified when the list is equal member by member.
    if (variables == m_report.variables)
        return;
    m_report.variables = variables;
    touch();
}

} // namespace vaha::report
