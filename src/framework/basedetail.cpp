/*
 * Runs the modal dialog for one row of one table. The constructor builds the panel, status bar,
 * Save and Cancel actions and their buttons; Create calls FormCreate once the derived object
 * exists, so the derived InitForm connects the actions. AddRecord opens the buffer empty and
 * appends a row, EditRecord opens the one row with the key; both then call the subclass hooks in a
 * fixed order, arrange the tab order and run the dialog, returning true only when Save accepted
 * it. Save validates, posts the controls' values into the buffer, settles conflicts with changes
 * stored meanwhile when editing, and writes the row with its stamps in one transaction; Cancel and
 * Escape ask first when anything changed.
 */
#include "framework/basedetail.h"

#include "core/apperror.h"
#include "core/clock.h"
#include "core/messages.h"
#include "framework/programfont.h"
#include "core/prompter.h"
#include "data/data.h"
#include "data/sqlfilterclass.h"
#include "framework/datasource.h"
#include "framework/listgridmodel.h"
#include "framework/popupedit.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"
#include "settings/optionsclass.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

// m_dataSource is built on *m_dataset, so m_dataset must be declared, and therefore initialized,
// before it, as it is.
TBaseDetailForm::TBaseDetailForm(Prompter &prompter, Clock &clock, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_clock(clock),
      m_dataset(new TRecordBuffer(this)), m_dataSource(new TDataSource(*m_dataset, this)),
      m_validators(new TValidators(this))
{
    // A fixed-size dialog with minimize and close buttons but none to maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel"));
    layout->addWidget(m_panel, 1);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("JvStatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    layout->addWidget(m_statusBar);

    m_saveAction = new QAction(QStringLiteral("&Save"), this);
    m_saveAction->setObjectName(QStringLiteral("SaveAction"));
    m_saveAction->setToolTip(QStringLiteral("Save the record."));
    m_cancelAction = new QAction(QStringLiteral("&Cancel"), this);
    m_cancelAction->setObjectName(QStringLiteral("CancelAction"));
    m_cancelAction->setToolTip(QStringLiteral("Cancel the changes made to the record."));

    // The buttons take text and tool tip from the actions, and a click triggers the action, so
    // Save and Cancel run one way from button or action.
    m_button1 = new QPushButton(m_saveAction->text(), m_panel);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setToolTip(m_saveAction->toolTip());
    // As the default button, Save is what Enter in a field presses.
    m_button1->setDefault(true);
    m_button2 = new QPushButton(m_cancelAction->text(), m_panel);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setToolTip(m_cancelAction->toolTip());
    connect(m_button1, &QPushButton::clicked, m_saveAction, &QAction::trigger);
    connect(m_button2, &QPushButton::clicked, m_cancelAction, &QAction::trigger);
    // A 478 by 344 client area with the buttons 86 pixels from its right edge, at x 392.
    SetClientSize(478, 344, 478 - 86);
}

TBaseDetailForm::~TBaseDetailForm() = default;

void TBaseDetailForm::SetClientSize(int width, int height, int buttonLeft)
{
    // Both buttons at the top, 32 pixels apart; the status bar's height is added so the height
    // given is the panel's own.
    m_button1->setGeometry(buttonLeft, 8, 75, 25);
    m_button2->setGeometry(buttonLeft, 8 + 32, 75, 25);
    setFixedSize(width, height + m_statusBar->sizeHint().height());
}

void TBaseDetailForm::FormCreate()
{
    // Called by Create after construction: a virtual call from the constructor would reach only
    // this class's InitForm, never a record kind's override.
    InitForm();
}

void TBaseDetailForm::InitForm()
{
    // Save runs inside guarded, so an AppError from validation, the conflict check or the write is
    // shown and the dialog stays open with its values.
    connect(m_saveAction, &QAction::triggered, this,
            [this] { guarded(m_prompter, [this] { SaveActionExecute(); }); });
    connect(m_cancelAction, &QAction::triggered, this, &TBaseDetailForm::CancelActionExecute);
}

QString TBaseDetailForm::ModeCaption(bool adding, bool editing)
{
    // Adding wins when both are true; neither gives an empty title.
    if (adding)
        return QStringLiteral("Add Record");
    if (editing)
        return QStringLiteral("Edit Record");
    return {};
}

void TBaseDetailForm::arrangeFocus()
{
    // The fields in the order the record kind gave them, then the buttons
    // at the side (Save and Cancel first); the dialog opens on its first
    // field, not on Save.
    QList<QWidget *> fields;
    QList<QWidget *> buttons = {m_button1, m_button2};
    // Walks Qt's focus chain from the dialog round to itself, taking only tab-focusable widgets on
    // the panel; Save and Cancel are in the list from the start, so they are skipped here and stay
    // first among the buttons.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || buttons.contains(w))
            continue;
        // Other push buttons placed directly on the panel follow Save and Cancel; everything else,
        // buttons inside group boxes included, counts as a field.
        if (qobject_cast<QPushButton *>(w) && w->parentWidget() == m_panel)
            buttons << w;
        else
            fields << w;
    }
    const QList<QWidget *> order = fields + buttons;
    // Each widget is chained to the next, so Tab goes from the last field on to Save.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // True for a tab bar or any widget inside one, such as its scroll buttons, which never get the
    // first focus.
    const auto isTab = [](const QWidget *w) {
        for (; w; w = w->parentWidget())
            if (qobject_cast<const QTabBar *>(w))
                return true;
        return false;
    };
    // The first enabled, visible field that is no tab machinery gets the focus; with none, Qt's
    // own choice stands.
    for (QWidget *field : std::as_const(fields))
        if (field->isEnabled() && field->isVisibleTo(this) && !isTab(field)
            && !qobject_cast<QTabWidget *>(field)) {
            field->setFocus(Qt::TabFocusReason);
            return;
        }
}

int TBaseDetailForm::run()
{
    arrangeFocus();
    // Accepted comes only from accept() at the end of SaveActionExecute; Cancel and Escape reject.
    return m_prompter.runDialog(*this);
}

bool TBaseDetailForm::AddRecord()
{
    setWindowTitle(ModeCaption(true, false));
    IsEdit = false;
    // Only the appended row is used, so no rows of the table are read.
    m_dataset->OpenEmpty(*dmData, GetTableName());
    m_dataSource->LimitTextLengths(*dmData, GetTableName());
    // The hooks run in this order: after open, then the append, then after insert, where the base
    // makes the new row's key; that key is written only at Save.
    DetailDatasetAfterOpen();
    m_dataset->Append();
    DetailDatasetAfterInsert();
    return run() == QDialog::Accepted;
}

bool TBaseDetailForm::EditRecord(const QString &key)
{
    // The key is set before the row is loaded, so every hook and BeforeSave already see it.
    RecordKey = key;
    IsEdit = true;
    setWindowTitle(ModeCaption(false, true));
    TSQLFilter filter(GetTableName());
    // The key goes into the statement as a quoted literal; a false OpenRow means no row has that
    // key.
    filter.AddEquals(GetKeyFieldName(), RecordKey);
    if (!m_dataset->OpenRow(*dmData, filter.GetSelectSQL()))
        throw AppError(QStringLiteral("The record no longer exists in table %1.").arg(GetTableName()));
    m_dataSource->LimitTextLengths(*dmData, GetTableName());
    DetailDatasetAfterOpen();
    // Only editing calls BeforeEditShow; AddRecord has no such hook.
    BeforeEditShow();
    return run() == QDialog::Accepted;
}

void TBaseDetailForm::DetailDatasetAfterInsert()
{
    // The key is a new UUID in braces and capitals, 38 characters.
    RecordKey = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void TBaseDetailForm::DetailDatasetBeforePost()
{
    // Only a new row gets its create stamp and key; an edited row keeps its stored ones, while the
    // update stamp is set on every save.
    if (!IsEdit) {
        m_dataset->SetValue(FieldPrefix + QStringLiteral("_CREATEDATE"), m_clock.now());
        m_dataset->SetValue(GetKeyFieldName(), RecordKey);
    }
    m_dataset->SetValue(FieldPrefix + QStringLiteral("_UPDATEDATE"), m_clock.now());
}

bool TBaseDetailForm::hasChanges() const
{
    // True when the buffer holds a change or a bound control holds a value not yet posted.
    return m_dataset->Modified() || m_dataSource->AnyModified();
}

void TBaseDetailForm::SaveActionExecute()
{
    // Errors of an earlier Save are cleared first, so only the present ones show.
    m_validators->ClearErrors();
    if (!m_validators->Validate()) {
        // The option picks a list of every message or one general refusal; either way nothing is
        // posted or written.
        if (ProgramOptions->ShowErrorSummary)
            m_prompter.message(Prompter::applicationTitle(),
                               m_validators->ErrorMessages().join(QLatin1Char('\n')),
                               Prompter::Icon::Information, Prompter::Buttons::Ok);
        else
            m_prompter.error(Messages::text(Msg::CannotSaveWithErrors));
        return;
    }
    // The user's values go into the row first, to be weighed against what
    // another machine stored meanwhile.
    m_dataSource->PostLinks();
    // Only an edit is checked for conflicts; a new row has no stored version to compare with.
    if (IsEdit && !settleConflicts())
        return;
    // What BeforeSave changes elsewhere in the database and the row itself
    // are stored together or not at all. A failure is reported by the guard
    // around Save; the dialog stays open with every value in place.
    dmData->InTransaction([this] {
        BeforeSave();
        // Checked after BeforeSave, so changes made by the hook count; with none, the row is not
        // written, but whatever BeforeSave wrote is committed and the dialog still accepts.
        if (hasChanges()) {
            // Posted again, so control values changed since the first post, for instance by
            // BeforeSave, reach the row.
            m_dataSource->PostLinks();
            DetailDatasetBeforePost();
            m_dataset->Apply(*dmData, GetTableName(), GetKeyFieldName());
        }
    });
    // Reached only when InTransaction returned; a thrown error skips AfterSave and accept.
    AfterSave();
    accept();
}

namespace {

const QString ConflictText = QStringLiteral(
    "Someone else changed this record after you opened it, and gave these fields "
    "other values than you did:\n\n%1\n\n"
    "Yes keeps your values, No takes theirs; the fields only one of you changed keep "
    "that change either way. Cancel returns to the record without saving.");

// A value as the question shows it: on one line, long texts cut.
QString conflictValue(const QVariant &value)
{
    // simplified puts line breaks and runs of blanks together as single spaces; a 200-character
    // text shows its first 117 characters plus "...", 120 in all.
    QString text = TListGridModel::DisplayText(value).simplified();
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    if (text.size() > 120)
        text = text.left(117) + QStringLiteral("...");
    return u'"' + text + u'"';
}

} // namespace

QString TBaseDetailForm::fieldCaption(const QString &field) const
{
    // The first binding of the field whose control has a label gives that label without its
    // ampersand and trailing colon ("&Name:" gives "Name"); failing a label, the control's
    // accessible name; failing every binding, the field's name.
    for (const auto &[control, bound] : m_dataSource->Bindings()) {
        if (bound != field)
            continue;
        for (const QLabel *label : findChildren<QLabel *>()) {
            if (label->buddy() == control) {
                QString caption = label->text().remove(u'&').trimmed();
                if (caption.endsWith(u':'))
                    caption.chop(1);
                return caption;
            }
        }
        if (!control->accessibleName().isEmpty())
            return control->accessibleName();
    }
    return field;
}

bool TBaseDetailForm::settleConflicts()
{
    // With no conflicts there is nothing to ask, and Save goes on.
    const QList<TRecordBuffer::Conflict> conflicts =
        m_dataset->Conflicts(*dmData, GetTableName(), GetKeyFieldName());
    if (conflicts.isEmpty())
        return true;
    QStringList lines;
    for (const TRecordBuffer::Conflict &conflict : conflicts)
        lines << QStringLiteral("%1: yours %2, theirs %3")
                     .arg(fieldCaption(conflict.field), conflictValue(conflict.mine),
                          conflictValue(conflict.theirs));
    const Prompter::Answer answer =
        m_prompter.message(Prompter::applicationTitle(), ConflictText.arg(lines.join(u'\n')),
                           Prompter::Icon::Question, Prompter::Buttons::YesNoCancel);
    // The question let everything else run: the record may have closed.
    if (answer == Prompter::Answer::Cancel || m_dataset->state() != TRecordBuffer::State::Edit)
        return false;
    // One answer settles every listed field: Yes keeps the user's values, No takes the stored
    // ones.
    for (const TRecordBuffer::Conflict &conflict : conflicts)
        m_dataset->Settle(conflict, answer == Prompter::Answer::Yes);
    return true;
}

void TBaseDetailForm::CancelActionExecute()
{
    // An unchanged record closes without a question.
    if (hasChanges() && !m_prompter.confirm(Messages::text(Msg::ConfirmCancelChanges)))
        return;
    reject();
}

void TBaseDetailForm::keyPressEvent(QKeyEvent *event)
{
    // Escape is Cancel, which asks before dropping changes.
    if (event->key() == Qt::Key_Escape) {
        CancelActionExecute();
        return;
    }
    // Every other key keeps the dialog's own handling, Enter on the default button included.
    QDialog::keyPressEvent(event);
}

QString TBaseDetailForm::EditNotes(const QString &title, const QString &text)
{
    // Passes this dialog as parent to the free function of the same name.
    return ::EditNotes(m_prompter, title, text, this);
}
