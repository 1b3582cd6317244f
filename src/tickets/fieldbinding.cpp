/*
 * Keeps line edits, combo boxes and button groups in step with the current row of a
 * db::TableEditor, and writes their text back into it. Plain controls are kept in m_controls as a
 * widget with its column and read-only flag. Button groups are kept in m_radios with one stored
 * text per button id. Table signals push values out: fieldChanged refreshes one column's controls,
 * and stateChanged resets editability and redraws everything. Edits and combos reach the row only
 * through commit or commitAll, while a radio click writes at once through writeColumn. Each bind
 * call shows the current value and applies editability straight away, so controls can be bound in
 * any table state.
 */
#include "tickets/fieldbinding.h"

#include "db/tableeditor.h"
#include "util/error.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

namespace vaha::tickets {

FieldBinding::FieldBinding(db::TableEditor& table, QObject* parent)
    : QObject(parent), m_table(table) {
    // fieldChanged carries a column index; showColumn turns it into a field name and drops indexes
    // outside the row's fields.
    connect(&m_table, &db::TableEditor::fieldChanged, this, &FieldBinding::showColumn);
    // A state change can alter both whether the row is editable and which columns it has, so both
    // steps run.
    connect(&m_table, &db::TableEditor::stateChanged, this, [this] {
        applyEditable();
        showAll();
    });
}

void FieldBinding::bindEdit(QLineEdit* edit, const QString& column, bool readOnly) {
    m_controls.insert(edit, Binding{column, readOnly});
    // The binding is read back from the map and shown, so the control holds the row's value as
    // soon as it is bound.
    show(edit, m_controls.value(edit));
    applyEditable();
}

void FieldBinding::bindCombo(QComboBox* combo, const QString& column) {
    m_controls.insert(combo, Binding{column, false});
    show(combo, m_controls.value(combo));
    applyEditable();
}

void FieldBinding::bindRadioGroup(QButtonGroup* group, const QString& column,
                                  const QStringList& stored) {
    m_radios.append(RadioBinding{group, column, stored});
    // The clicked id indexes `stored`: with stored {"A", "B"}, id 1 writes "B". Outside editing,
    // or for an id with no stored text, the group is redrawn from the column. Buttons added
    // without an id get negative ids, so they always take this path.
    connect(group, &QButtonGroup::idClicked, this, [this, group](int id) {
        for (const RadioBinding& r : std::as_const(m_radios)) {
            if (r.group != group)
                continue;
            if (m_table.isEditing() && id >= 0 && id < r.stored.size())
                writeColumn(r.column, r.stored[id]);
            else
                show(r); // nothing to write into: the choice goes back
        }
    });
    // The entry just appended, shown at once like the other bindings.
    show(m_radios.last());
    applyEditable();
}

QString FieldBinding::columnText(const QString& column) const {
    // A closed row has no columns: its controls are empty.
    if (m_table.fieldIndex(column) < 0)
        return {};
    return m_table.displayText(column);
}

// Only line edits and combos yield text; any other widget reads as empty.
QString FieldBinding::controlText(QWidget* control) const {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return {};
}

void FieldBinding::show(QWidget* control, const Binding& binding) {
    const QString text = columnText(binding.column);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The text is set only when it differs; the cursor goes to 0 so a long value shows its
        // start.
        if (edit->text() != text)
            edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The match is exact and case-sensitive, so "abc" does not select "ABC". With no match,
        // index -1 clears the selection and the text is put into an editable combo's edit field.
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(text);
    }
}

void FieldBinding::show(const RadioBinding& radio) {
    const QString text = columnText(radio.column);
    // indexOf gives -1 for a text not in `stored`, and -1 is not an id of any button, so every
    // button ends unchecked.
    const int chosen = int(radio.stored.indexOf(text));
    // An exclusive group cannot show "none chosen" by itself.
    const bool exclusive = radio.group->exclusive();
    radio.group->setExclusive(false);
    for (QAbstractButton* b : radio.group->buttons())
        b->setChecked(radio.group->id(b) == chosen);
    radio.group->setExclusive(exclusive);
}

void FieldBinding::showColumn(int column) {
    // The index comes from the signal and may be outside the current field list.
    if (column < 0 || column >= m_table.fieldCount())
        return;
    const QString& name = m_table.field(column).name;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // Names are matched ignoring case, so a control bound to "Datum" follows the field
        // "DATUM".
        if (it->column.compare(name, Qt::CaseInsensitive) == 0)
            show(it.key(), *it);
    }
    for (const RadioBinding& r : std::as_const(m_radios)) {
        if (r.column.compare(name, Qt::CaseInsensitive) == 0)
            show(r);
    }
}

void FieldBinding::showAll() {
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        show(it.key(), *it);
    for (const RadioBinding& r : std::as_const(m_radios))
        show(r);
}

void FieldBinding::applyEditable() {
    const bool editing = m_table.isEditing();
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // A control is read-only when it is bound so or when the row is not being edited.
        const bool readOnly = it->readOnly || !editing;
        if (auto* edit = qobject_cast<QLineEdit*>(it.key())) {
            edit->setReadOnly(readOnly);
            // A text column takes no more characters than it holds.
            const int c = m_table.fieldIndex(it->column);
            if (c >= 0) {
                const db::Field& f = m_table.field(c);
                const bool text = !f.isNumeric() && !f.isDateOrTime() && !f.isBlob();
                // For example, a character column of length 20 gives 20. Numeric, date, time and
                // blob columns, a length of 0 and lengths of 32767 or more all give 32767, the
                // QLineEdit default.
                edit->setMaxLength(text && f.length > 0 && f.length < 32767 ? int(f.length)
                                                                            : 32767);
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(it.key())) {
            // A non-editable combo has no line edit and gets no flag here.
            if (combo->lineEdit())
                combo->lineEdit()->setReadOnly(readOnly);
        }
    }
}

void FieldBinding::writeColumn(const QString& column, const QString& text) {
    // The field's type decides how the text enters the row.
    const db::Field& f = m_table.field(m_table.requireField(column));
    if (f.isNumeric()) {
        // The numeric text is parsed only as a check. The typed text itself is then written
        // through setDisplayText.
        try {
            (void)db::value::fromDisplayText(f, text);
        } catch (const Error&) {
            // The operator reads which field and what they typed, in their language.
            throw Error(QStringLiteral("Hodnota „%1“ v poli %2 není číslo.")
                            .arg(text.trimmed(), column.toUpper()));
        }
        m_table.setDisplayText(column, text); // may still be beyond the column's limit
    } else if (f.isDateOrTime()) {
        m_table.setDisplayText(column, text);
    } else {
        // Columns that are neither numeric nor date/time take the text unchanged as a string.
        m_table.setString(column, text);
    }
}

void FieldBinding::commit(QWidget* control) {
    const auto it = m_controls.constFind(control);
    // Unknown widgets and read-only bindings write nothing, and nothing is written while the row
    // is not being edited.
    if (it == m_controls.cend() || it->readOnly || !m_table.isEditing())
        return;
    const QString text = controlText(control);
    // Unchanged text writes nothing, so commitAll touches only the columns that were edited.
    if (text == columnText(it->column))
        return;
    // When writeColumn throws, the redraw below is skipped and the control keeps what was typed.
    writeColumn(it->column, text);
    // The column may show the value differently ("30,50" becomes "30,5").
    show(control, *it);
}

void FieldBinding::commitAll() {
    // Controls are committed in map order; the first exception stops the rest.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        commit(it.key());
}

} // namespace vaha::tickets
