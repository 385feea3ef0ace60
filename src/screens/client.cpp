/*
 * Builds the client dialog as a tab widget: the first page stacks three group boxes of labelled
 * rows for client, address and contact details, the second holds a notes editor, and every edit is
 * bound to a CL_ column of the CLIENT table. The local GroupRows helper places the rows of one
 * group box one under the other. Name and contact name are required. InitForm returns to the first
 * tab, clears errors and zeroes the rate; a new record takes its rate from the program options.
 */
#include "screens/client.h"

#include "framework/datasource.h"
#include "framework/dbpositivefloatedit.h"
#include "framework/recordbuffer.h"
#include "framework/validators.h"
#include "settings/optionsclass.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows inside a group box: 24 pixels apart from the top 21, labels at the
// left 8 and three pixels lower, controls at the left 88 (further right when
// the font in use makes a label wider than its room).
class GroupRows
{
public:
    GroupRows(QGroupBox *box, int controlLeft) : m_box(box), m_left(controlLeft) {}

    // Places the next row of the box and returns the control, so a caller can store it in a typed
    // member in one line.
    template <typename Control>
    Control *add(const QString &label, Control *control, int width, const QString &name)
    {
        // Row n sits at 21 + 24n: the first at 21, the third (n = 2) at 69.
        const int top = 21 + 24 * m_row++;
        // The control is made without a parent; setting the box as parent hands its ownership to
        // the box.
        control->setParent(m_box);
        control->setObjectName(name);
        control->setGeometry(m_left, top, width, 21);
        // An empty label leaves the row without a caption but still uses up a row, as for the
        // second address line.
        if (label.isEmpty())
            return control;
        auto *caption = new QLabel(label, m_box);
        caption->move(8, top + 3);
        caption->setBuddy(control);
        return control;
    }

private:
    QGroupBox *m_box;
    int m_left;
    // Counts every row added, captioned or not.
    int m_row = 0;
};

} // namespace

TClientDetailForm::TClientDetailForm(Prompter &prompter, Clock &clock, QWidget *parent)
    : TBaseDetailForm(prompter, clock, parent)
{
    setObjectName(QStringLiteral("ClientDetailForm"));
    SetClientSize(495, 465, 409);

    PageControl1 = new QTabWidget(Panel());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 401, 465);
    auto *clientPage = new QWidget;
    clientPage->setObjectName(QStringLiteral("ClientPage"));
    PageControl1->addTab(clientPage, QStringLiteral("Client"));

    // Every group box sits 8 pixels in from the left and is 377 wide; only its top and height
    // vary.
    auto group = [clientPage](const QString &title, int top, int height) {
        auto *box = new QGroupBox(title, clientPage);
        box->setGeometry(8, top, 377, height);
        return box;
    };
    // The control column starts at 88 unless one of the listed labels, plus 8 pixels on each side,
    // needs more: a label 90 pixels wide gives 8 + 90 + 8 = 106. Only these five labels are
    // measured, and the one result is used by all three groups, so their controls line up.
    const QFontMetrics metrics(font());
    int left = 88;
    for (const char *label : {"Contact Name:", "Email Address:", "Default Rate:", "Suburb/City:", "Mobile No.:"})
        left = std::max(left, 8 + metrics.horizontalAdvance(QLatin1String(label)) + 8);
    GroupRows details(group(QStringLiteral("Client Details"), 8, 129), left);
    NameEdit = details.add(QStringLiteral("Name:"), new QLineEdit, 250, QStringLiteral("NameEdit"));
    ContactEdit = details.add(QStringLiteral("Contact Name:"), new QLineEdit, 200,
                              QStringLiteral("ContactEdit"));
    EmailEdit = details.add(QStringLiteral("Email Address:"), new QLineEdit, 200,
                            QStringLiteral("EmailEdit"));
    DefaultRate = details.add(QStringLiteral("Default Rate:"), new TDBPositiveFloatEdit, 81,
                              QStringLiteral("DefaultRate"));

    GroupRows address(group(QStringLiteral("Address Details"), 144, 153), left);
    Address1Edit = address.add(QStringLiteral("Address:"), new QLineEdit, 250,
                               QStringLiteral("Address1Edit"));
    Address2Edit = address.add(QString(), new QLineEdit, 250, QStringLiteral("Address2Edit"));
    // Having no caption, the second address line needs its own name for screen readers.
    Address2Edit->setAccessibleName(QStringLiteral("Address line 2"));
    SuburbEdit = address.add(QStringLiteral("Suburb/City:"), new QLineEdit, 150,
                             QStringLiteral("SuburbEdit"));
    PostCodeEdit = address.add(QStringLiteral("Post Code:"), new QLineEdit, 120,
                               QStringLiteral("PostCodeEdit"));
    StateEdit = address.add(QStringLiteral("State:"), new QLineEdit, 120, QStringLiteral("StateEdit"));

    GroupRows contact(group(QStringLiteral("Contact Details"), 304, 105), left);
    PhoneEdit = contact.add(QStringLiteral("Phone No.:"), new QLineEdit, 120, QStringLiteral("PhoneEdit"));
    FaxEdit = contact.add(QStringLiteral("Fax No.:"), new QLineEdit, 120, QStringLiteral("FaxEdit"));
    MobileEdit = contact.add(QStringLiteral("Mobile No.:"), new QLineEdit, 120,
                             QStringLiteral("MobileEdit"));

    auto *notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("NotesPage"));
    NotesEdit = new QPlainTextEdit(notesPage);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    NotesEdit->setAccessibleName(QStringLiteral("Notes"));
    NotesEdit->setFont(QFont(QStringLiteral("Courier New"), 9));
    NotesEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *notesLayout = new QVBoxLayout(notesPage);
    // With no margins the notes editor fills the whole Notes page.
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(NotesEdit);
    PageControl1->addTab(notesPage, QStringLiteral("Notes"));

    // Only the plain line edits go through this list; the rate edit binds itself through
    // SetDataBinding and the notes editor is bound on its own below.
    const QList<QPair<QLineEdit *, const char *>> bindings = {
        {NameEdit, "CL_NAME"},           {ContactEdit, "CL_CONTACT"},
        {EmailEdit, "CL_EMAIL"},         {Address1Edit, "CL_ADDRESSLINE1"},
        {Address2Edit, "CL_ADDRESSLINE2"}, {SuburbEdit, "CL_SUBURB"},
        {PostCodeEdit, "CL_POSTCODE"},   {StateEdit, "CL_STATE"},
        {PhoneEdit, "CL_PHONE"},         {FaxEdit, "CL_FAX"},
        {MobileEdit, "CL_MOBILE"}};
    for (const auto &[edit, field] : bindings)
        DataSource()->Bind(edit, QLatin1String(field));
    DefaultRate->SetDataBinding(DataSource(), QStringLiteral("CL_DEFAULTRATE"));
    DataSource()->Bind(NotesEdit, QStringLiteral("CL_NOTES"));

    // Saving needs a client name and a contact name; the two messages name the missing field.
    Validators()->Add(RequiredFieldValidator(NameEdit, QStringLiteral("Client Name must be specified.")));
    Validators()->Add(
        RequiredFieldValidator(ContactEdit, QStringLiteral("Contact Name must be specified.")));
}

void TClientDetailForm::InitForm()
{
    TBaseDetailForm::InitForm();
    // Each time the form is initialised it opens on the Client tab.
    PageControl1->setCurrentIndex(0);
    Validators()->ClearErrors();
    FieldPrefix = QStringLiteral("CL");
    DefaultRate->SetValue(0);
}

void TClientDetailForm::DetailDatasetAfterInsert()
{
    TBaseDetailForm::DetailDatasetAfterInsert();
    // Written after the base class's insert handling, so a new client's stored rate is the
    // options' default rather than the 0 that InitForm puts in the edit.
    DetailDataset()->SetValue(QStringLiteral("CL_DEFAULTRATE"), ProgramOptions->DefaultRate);
}
