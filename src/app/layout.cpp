/*
 * Builds the main window's controls, each as a Qt widget owned by the given parent, plus the fixed
 * item lists its combo boxes offer. Every factory goes through Named, which sets the objectName
 * from a non-empty stored name and places the widget at its design rectangle, then adds a caption,
 * starting state or accessible name. Label with a buddy names a nameless label after the buddy and
 * gives the buddy a spoken name when it has none. Row lays out such a label and its control side
 * by side, so the control must already carry its stored name when Row is called.
 */
#include "app/layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEngineView>
#include <algorithm>

#include "web/codecs.h"

namespace zu::layout {

namespace {

// An empty name leaves the objectName unset, so Label can later derive one from its buddy.
template <typename W>
W* Named(W* widget, std::string_view name, QRect place) {
    if (!name.empty()) widget->setObjectName(ToQString(name));
    widget->setGeometry(place);
    return widget;
}

// What a screen reader says for a label's buddy: the label without its colon.
QString SpokenLabel(QString text) {
    while (text.endsWith(u':') || text.endsWith(QChar(0xFF1A))) text.chop(1);
    // For example, "姓名：" loses its full-width colon and becomes "姓名"; any trailing spaces left
    // after the colons are trimmed as well.
    return text.trimmed();
}

}  // namespace

QColor PageColour() { return QColor(237, 243, 246); }

QStringList Years() {
    // From 1960, and at least up to next year: a baby born this year, or due
    // next year, must be listed, whatever the year the program runs in.
    const int last = std::max(2020, QDate::currentDate().year() + 1);
    // If the clock reads year Y, the list runs from "1960" to Y + 1, or to "2020" when Y + 1 falls
    // before 2020.
    QStringList items;
    for (int year = 1960; year <= last; ++year) items << QString::number(year);
    return items;
}

QStringList TwoDigits(int from, int to) {
    QStringList items;
    // Each number is padded to two digits, so 5 becomes "05" and 12 stays "12"; when from is
    // greater than to, the list is empty.
    for (int n = from; n <= to; ++n) items << QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
    return items;
}

QStringList Counts() {
    return {QStringLiteral("50"),  QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"),
            QStringLiteral("400"), QStringLiteral("500"), QStringLiteral("1000")};
}

QStringList Sexes() { return {ToQString("男"), ToQString("女")}; }

// This gives 61 entries: 60 two-digit numbers and the unknown entry at index 60.
QStringList HoursWithUnknown() { return TwoDigits(0, 59) << ToQString("不清楚"); }

QGroupBox* Group(QWidget* parent, std::string_view name, QRect place, std::string_view title) {
    auto* box = Named(new QGroupBox(parent), name, place);
    box->setTitle(ToQString(title));
    return box;
}

QComboBox* FixedList(QWidget* parent, std::string_view name, QRect place, const QStringList& items) {
    auto* box = Named(new QComboBox(parent), name, place);
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(0);
    box->setMaxVisibleItems(12);
    return box;
}

QComboBox* EditableList(QWidget* parent, std::string_view name, QRect place, const QStringList& items) {
    auto* box = Named(new QComboBox(parent), name, place);
    box->setEditable(true);
    // Typed text is not added to the list, so the items stay exactly as given.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // The box starts blank, and the items are offered only as choices.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

QLabel* Label(QWidget* parent, std::string_view name, QRect place, std::string_view text,
              QWidget* buddy) {
    auto* label = Named(new QLabel(parent), name, place);
    label->setText(ToQString(text));
    // With plain text, markup-like characters in a caption are shown as typed.
    label->setTextFormat(Qt::PlainText);
    if (buddy) {
        // A label built by Row has an empty name, so a buddy named "组合框1" gives it the name
        // "label:组合框1"; the buddy must already be named.
        if (name.empty()) label->setObjectName(QStringLiteral("label:") + buddy->objectName());
        label->setBuddy(buddy);
        // An accessible name that is already set is kept, so only the first label tied to a
        // control names it.
        if (buddy->accessibleName().isEmpty()) buddy->setAccessibleName(SpokenLabel(label->text()));
    }
    return label;
}

QRadioButton* Radio(QWidget* parent, std::string_view name, QRect place, std::string_view caption,
                    bool checked) {
    auto* radio = Named(new QRadioButton(parent), name, place);
    radio->setText(ToQString(caption));
    radio->setChecked(checked);
    return radio;
}

QCheckBox* Check(QWidget* parent, std::string_view name, QRect place, std::string_view caption,
                 bool checked) {
    auto* check = Named(new QCheckBox(parent), name, place);
    check->setText(ToQString(caption));
    check->setChecked(checked);
    return check;
}

QPushButton* Button(QWidget* parent, std::string_view name, QRect place, std::string_view caption) {
    auto* button = Named(new QPushButton(parent), name, place);
    button->setText(ToQString(caption));
    // With autoDefault off, pressing Enter elsewhere in the window does not click this button.
    button->setAutoDefault(false);
    return button;
}

PictureButton* Picture(QWidget* parent, std::string_view name, QRect place, PictureButton::Look look,
                       std::string_view pictureText) {
    auto* button = Named(new PictureButton(look, parent), name, place);
    button->setAccessibleName(ToQString(pictureText));
    // Only the Tile look gets a tooltip, and it repeats the accessible name; other looks get an
    // empty tooltip.
    button->setToolTip(look == PictureButton::Look::Tile ? button->accessibleName() : QString());
    return button;
}

QLabel* PictureBox(QWidget* parent, std::string_view name, QRect place, std::string_view description) {
    auto* box = Named(new QLabel(parent), name, place);
    box->setAccessibleName(ToQString(description));
    return box;
}

QWebEngineView* Pane(QWidget* parent, std::string_view name, QRect place, std::string_view description) {
    // No page yet: the panes get theirs, and the web engine starts, when the
    // window is first active (the pane shows its container's colour until then).
    auto* pane = Named(new QWebEngineView(parent), name, place);
    pane->setAccessibleName(ToQString(description));
    return pane;
}

QProgressBar* Progress(QWidget* parent, std::string_view name, QRect place, std::string_view description) {
    auto* bar = Named(new QProgressBar(parent), name, place);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setAccessibleName(ToQString(description));
    return bar;
}

LinkLabel* Link(QWidget* parent, std::string_view name, QRect place, std::string_view caption) {
    auto* link = Named(new LinkLabel(parent), name, place);
    link->setText(ToQString(caption));
    return link;
}

void Row(QWidget* group, int y, std::string_view labelText, QWidget* control, int labelWidth,
         int controlWidth) {
    // For labelWidth 108 and controlWidth 112 at y = 64, the label spans x 12 to 120 and the
    // control spans 124 to 236, both 24 pixels high.
    constexpr int kLeft = 12, kGap = 4, kHeight = 24;
    Label(group, {}, QRect(kLeft, y, labelWidth, kHeight), labelText, control)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control->setGeometry(kLeft + labelWidth + kGap, y, controlWidth, kHeight);
}

}  // namespace zu::layout
