/*
 * Runs the main window from sign-on through menu and toolbar choices to the close. open() signs
 * the operator on, reads rights and settings, and starts the clock and the splash. After that
 * choose() and press() start procedures by name in the runtime, and the awaited ones hold the
 * frame with block() until they end. Windows report back through numbered user events, which
 * event() turns into item states, captions and titles. closeEvent() closes the windows, logs out
 * and may first go through a backup. Coroutines that use the frame after a wait check a guarded
 * pointer and dying_ before they go on.
 */
#include "frame/MainFrame.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "data/rules/DocumentKind.h"
#include "frame/About.h"
#include "frame/FrameRules.h"
#include "platform/access/Access.h"
#include "platform/help/Help.h"
#include "platform/picture/Date.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"
#include "platform/world/Install.h"
#include "platform/world/World.h"
#include "shared/routine/Routine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace frame {

namespace {

data::Globals& glo()
{
    return data::GLO();
}

errors::ErrorManager& errs()
{
    return runtime::Runtime::get().errors();
}

runtime::Runtime& rt()
{
    return runtime::Runtime::get();
}

const QString SettingsSection = QStringLiteral("Frame");

// Opens a web or mail address; says why when nothing on the desktop took it.
void openOrSayWhy(const QString& address, const QString& program)
{
    if (!shell::shellOpen(address))
        errs().show(QStringLiteral("No %1 could open %2.|Install one and make it the desktop's default.")
                        .arg(program, address),
                    errors::caption::ExcuseMe);
}

QString setting(const QString& entry, const QString& fallback)
{
    // Without a settings manager the caller gets its own fallback, so callers need no check of
    // their own.
    settings::SettingsManager* s = data::Library::get().settings();
    return s ? s->fetch(SettingsSection, entry, fallback) : fallback;
}

// What singlePrint and singleEmail need to know about a kind of document. The first four are names
// of procedures; noAddress is the message shown when there is no address to mail to.
struct DocNames {
    const char* normal;
    const char* reverse;
    const char* receipt; // nullptr: the kind has none
    const char* mail;    // the plain e-mail window
    const char* noAddress;
};

DocNames docNames(const rules::DocumentKind& k, const char* noAddress)
{
    return {k.print, k.printReversed, k.receipt, k.email, noAddress};
}

DocNames docNames(Doc d)
{
    switch (d) {
    case Doc::CreditMemo:
        return docNames(rules::creditMemoKind(),
                        "This Credit Memo cannot be emailed without a Customer Email Address.  Please add one to the "
                        "Customers Record.");
    case Doc::Invoice:
        return docNames(rules::invoiceKind(),
                        "This Invoice cannot be emailed without a Customer Email Address.  Please add one to the "
                        "Customers Record.");
    case Doc::PurchaseOrder:
        return docNames(rules::purchaseOrderKind(),
                        "This Purchase Order cannot be emailed without a Vendor Email Address.  Please add one to the "
                        "Vendors Record.");
    case Doc::Customer:
        // The statement has one layout, so the normal and reversed names are the same and
        // ReverseLogo makes no difference to it.
        return {"Prn:CustomerFinanceStatement", "Prn:CustomerFinanceStatement", nullptr, "WIN:EMAILFINANCESTATEMENT",
                "This Finance Statement cannot be emailed without a Customer Email Address.  Please add one to the "
                "Customers Record."};
    case Doc::None:
        break;
    }
    return {};
}

QStyle::StandardPixmap buttonIcon(int group)
{
    switch (group) {
    case 0:
        return QStyle::SP_FileDialogDetailedView;
    case 1:
        return QStyle::SP_FileIcon;
    case 2:
        return QStyle::SP_DirIcon;
    default:
        return QStyle::SP_DirHomeIcon;
    }
}

} // namespace

MainFrame::MainFrame(SignOnWindows signOn, QWidget* parent)
    : QMainWindow(parent), signOn_(std::move(signOn)), mdi_(new QMdiArea(this))
{
    setObjectName("Amain");
    setWindowTitle("Corvanta");
    mdi_->setObjectName("MdiArea");
    setCentralWidget(mdi_);
    buildMenus();
    buildToolbar();
    buildStatusBar();

    // This action stands in no menu. Adding it to the frame itself is what makes its shortcut
    // work, and it also means that block() does not disable it.
    auto* rights = new QAction(this);
    rights->setObjectName("RightsEditor");
    rights->setShortcut(QKeySequence(QStringLiteral("Ctrl+F8")));
    rights->setShortcutContext(Qt::WindowShortcut);
    connect(rights, &QAction::triggered, this, [this] { editRights(); });
    addAction(rights);

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, [this] { updateClock(); });
    // Installed on the application, so the filter sees the tooltip events of all its widgets and
    // not just the frame's own.
    qApp->installEventFilter(this);
}

MainFrame::~MainFrame()
{
    dying_ = true; // the waiting code of windows closed below must not go on
    qApp->removeEventFilter(this);
    // The windows on the frame's context go before the context does.
    // Deleting one can take others with it (a report's preview goes with its run).
    std::vector<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow* s : mdi_->subWindowList())
        subs.emplace_back(s);
    // The guarded pointer has turned null if an earlier delete took this window along, and
    // deleting null does nothing.
    for (const QPointer<QMdiSubWindow>& s : subs)
        delete s.data();
}

data::Context& MainFrame::context()
{
    // Made on first use, and again after runConvert has dropped it. A reference taken from here
    // must not be kept across that reset.
    if (!ctx_) {
        ctx_ = platform::ThreadContext::make(platform::World::current());
        ctx_->procedure = QStringLiteral("Amain");
    }
    return data::dataContext(*ctx_);
}

QAction* MainFrame::action(const QString& id) const
{
    return actions_.value(id, nullptr);
}

QAction* MainFrame::button(const QString& id) const
{
    return buttons_.value(id, nullptr);
}

QMenu* MainFrame::menu(const QString& id) const
{
    return menus_.value(id, nullptr);
}

QLabel* MainFrame::statusZone(int zone) const
{
    // Callers count the zones from 1: zone 4 is zones_[3], while 0 and 5 give null.
    return zone >= 1 && zone <= 4 ? zones_[std::size_t(zone - 1)] : nullptr;
}

void MainFrame::buildMenus()
{
    for (const MenuItem& item : menuItems()) {
        const QString id = itemId(item);
        // The parent is looked up among the menus built so far, so a submenu's row has to stand
        // before the rows inside it. A submenu without a known parent goes on the menu bar; a
        // plain item must have one.
        QMenu* parentMenu = menus_.value(QString::fromUtf8(item.parent), nullptr);
        QAction* a = nullptr;
        if (item.action == Action::Submenu) {
            QMenu* m = parentMenu ? parentMenu->addMenu(QString::fromUtf8(item.caption))
                                  : menuBar()->addMenu(QString::fromUtf8(item.caption));
            m->setObjectName(id);
            menus_.insert(id, m);
            a = m->menuAction();
        } else {
            a = parentMenu->addAction(QString::fromUtf8(item.caption));
            if (item.key)
                a->setShortcut(QKeySequence(QString::fromUtf8(item.key)));
            a->setShortcutContext(Qt::WindowShortcut);
            // The action keeps a pointer to the table row, so the table has to live as long as the
            // frame.
            const MenuItem* row = &item;
            connect(a, &QAction::triggered, this, [this, row] { choose(*row); });
        }
        a->setObjectName(id);
        a->setStatusTip(plainCaption(item.caption).trimmed());
        actions_.insert(id, a);
    }
    if (QAction* history = actions_.value("PrintInvoices_PaymentHistory"))
        history->setStatusTip(QStringLiteral("Prints Payment History of selected Invoices"));
    // Stays off until showQueryGroup finds a filter set; refreshItems keeps to the same rule
    // through queryEnabled_.
    if (QMenu* q = menus_.value("Query"))
        q->menuAction()->setEnabled(false);
}

void MainFrame::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar"));
    toolbar_->setObjectName("Toolbar");
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    int group = 0;
    for (const ToolButton& b : toolButtons()) {
        // A separator goes in wherever the group number changes, so the buttons of one group must
        // stand together in the table. Group 0 at the start gets none.
        if (b.group != group) {
            toolbar_->addSeparator();
            group = b.group;
        }
        QAction* a = toolbar_->addAction(style()->standardIcon(buttonIcon(b.group)), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromUtf8(b.id));
        a->setToolTip(b.tip ? QString::fromUtf8(b.tip) : QString());
        const ToolButton* row = &b;
        connect(a, &QAction::triggered, this, [this, row] { press(*row); });
        buttons_.insert(QString::fromUtf8(b.id), a);
    }
}

void MainFrame::buildStatusBar()
{
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusZone%1").arg(i + 1));
        l->setMinimumWidth(i == 1 ? 40 : 160);
        statusBar()->addPermanentWidget(l);
        zones_[std::size_t(i)] = l;
    }
    // Says so while this station waits to register, gone once it has.
    auto* waiting = new QLabel(this);
    waiting->setObjectName(QStringLiteral("StationWaiting"));
    statusBar()->addWidget(waiting, 1);
    // The callback is handed to the library and may be called once the frame has gone. It
    // therefore holds a guarded pointer to the label and not the frame.
    QPointer<QLabel> shown(waiting);
    auto show = [shown] {
        if (shown) {
            shown->setText(data::Library::get().stationWaiting());
            shown->setVisible(!shown->text().isEmpty());
        }
    };
    data::Library::get().onStationState(show);
    // Called once at once, so the label shows the present state without waiting for a change.
    show();
}

// Gathers what itemEnabled and buttonEnabled decide from. It is put together afresh for each use,
// because rights, open lists and the conversion program can change between two choices.
ItemState MainFrame::itemState() const
{
    ItemState s;
    s.rights = rights_;
    s.registered = [](const QString& n) { return runtime::Runtime::get().hasProcedure(n); };
    s.openLists = openLists_;
    s.convertAvailable = QFileInfo(convertProgram()).isExecutable();
    return s;
}

void MainFrame::refreshItems()
{
    const ItemState s = itemState();
    for (const MenuItem& item : menuItems()) {
        QAction* a = actions_.value(itemId(item));
        if (!a)
            continue;
        bool on = false;
        // All the rights a submenu asks for must be held: asking for 6 while holding 2 leaves bit
        // 4 over, and the submenu is off. Query needs a filter as well.
        if (item.action == Action::Submenu)
            on = (item.rights & ~rights_) == 0 && (itemId(item) != QLatin1String("Query") || queryEnabled_);
        else
            on = itemEnabled(item, s);
        a->setEnabled(on);
    }
    for (const ToolButton& b : toolButtons())
        if (QAction* a = buttons_.value(QString::fromUtf8(b.id)))
            a->setEnabled(buttonEnabled(b, s));
}

void MainFrame::fetchRights()
{
    data::Context& c = context();
    // The rights belong to the login handle in AppNumBuffer, so they have to be fetched again
    // whenever that handle or the operator's rights may have changed.
    rights_ = accesskit::ds_Allowed(c.connection(), glo().AppNumBuffer.APPNUM, QStringLiteral("Amain"));
}

void MainFrame::showOperator()
{
    data::Context& c = context();
    zones_[0]->setText(accesskit::ds_CurrentName(c.connection(), glo().AppNumBuffer.APPNUM));
}

// Returns true only with an operator signed on who holds the Access right. On the other ways out
// the frame is hidden again and no login is left behind.
bool MainFrame::open()
{
    data::Context& c = context();
    errs().setProcedureName(QStringLiteral("Amain"));
    c.GlobalRequest = 0;
    c.GlobalResponse = 0;
    // The frame is shown before the sign-on is through, so it starts with no rights and the items
    // that need one are off behind the sign-on window.
    rights_ = 0;
    signOnCancelled_ = false;
    refreshItems();
    showOperator();
    showPlaced();

    data::Globals& g = glo();
    for (;;) {
        // Asked again in each round. With no operators on file there is no window to show, and the
        // kit is tried once with what Login and Password already hold.
        const bool prompted = accesskit::ds_CountUsers(c.connection()) > 0;
        if (prompted) {
            const bool ok = signOn_.login && signOn_.login(c, this);
            // A blank name or password also ends the sign-on, but signOnCancelled_ is set only
            // when the window itself gave no success.
            if (!ok || g.Login.empty() || g.Password.empty()) {
                signOnCancelled_ = !ok;
                g.Password.clear();
                c.GlobalResponse = platform::RequestCancelled;
                hide();
                return false;
            }
        }
        const accesskit::Handle h = accesskit::ds_LoginText(c.connection(), g.Login.qstr(), g.Password.qstr());
        // The password is not kept once the kit has checked it.
        g.Password.clear();
        // Stored before the rights are fetched, because fetchRights and showOperator read the
        // handle from here. Zero means that the kit refused, and the loop goes round again.
        g.AppNumBuffer.APPNUM = h;
        if (h != 0)
            break;
        if (!prompted) {
            // Nobody to ask: the kit refused without an operator to sign on.
            hide();
            return false;
        }
        // The kit has already waited as long as the refusals in a row have earned.
        const accesskit::KitMessage refused = accesskit::ds_KitMessage(QStringLiteral("LoginRefused"));
        errs().show(refused.text, refused.caption, errors::Icon::Exclamation);
    }
    g.AppNumQueue.push_back(g.AppNumBuffer);

    fetchRights();
    if (!(rights_ & bit(right::Access))) {
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        errs().show(m.text, m.caption, errors::Icon::Hand);
        // Takes the sign-on back completely: logout, queue entry and buffer. The zero handle left
        // in the buffer keeps closeEvent from logging out a second time.
        accesskit::ds_Logout(g.AppNumBuffer.APPNUM);
        g.AppNumQueue.pop_back();
        g.AppNumBuffer = {};
        c.GlobalResponse = platform::RequestCancelled;
        hide();
        return false;
    }
    // From here on activating the window refreshes the rights, and the close stores the placement
    // and may offer a backup. A sign-on that failed gets none of these.
    opened_ = true;
    if (QAction* web = actions_.value("Help_VisitourWebsite"))
        web->setStatusTip(setting("Website", "https://www.dunmeresoftware.com/"));

    readSettingsRecords();
    updateTitle();
    updateTooltips();
    // The tax system's captions hold from the start, not only once the setup form closed.
    applyTaxCaptions();
    updateClock();
    clock_->start();
    refreshItems();
    showOperator();
    startSplash();
    return true;
}

// The frame's size and place as the operator left them; the whole screen on the first run.
const QString PlacementEntry = QStringLiteral("Placement");

void MainFrame::showPlaced()
{
    // No stored entry decodes to an empty array, and an unusable one is refused by
    // restoreGeometry; both end in a maximized window.
    const QByteArray stored = QByteArray::fromBase64(setting(PlacementEntry, QString()).toLatin1());
    if (!stored.isEmpty() && restoreGeometry(stored))
        show();
    else
        showMaximized();
}

void MainFrame::storePlacement()
{
    // The geometry is binary, so it is stored as Base64 text; showPlaced decodes it the same way.
    if (settings::SettingsManager* s = data::Library::get().settings())
        s->update(SettingsSection, PlacementEntry, QString::fromLatin1(saveGeometry().toBase64()));
}

// Every window closes through its own close, so lists keep their tab and
// settings and forms give back what they reserved. False when one stays open.
bool MainFrame::closeWindows()
{
    auto open = [this] {
        qsizetype n = 0;
        // Hidden windows do not count, since a sub-window that has been closed can stay on the
        // list until it is deleted.
        for (const QMdiSubWindow* sub : mdi_->subWindowList())
            n += sub->isHidden() ? 0 : 1;
        return n;
    };
    // The frame's own awaited windows go with it, unanswered.
    for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible())
            d->reject();
    // A window that closes resumes its caller once it is gone, and the caller
    // may open another window or close in turn.
    for (int rounds = 0; rounds < 8 && open() > 0; ++rounds) {
        // A round that does not lower the count ends the loop: 5, 3, 0 takes two rounds, while 2
        // and again 2 stops after one, because a window refused to close.
        const qsizetype before = open();
        mdi_->closeAllSubWindows();
        // The deletions are carried out here and now. Left to the event loop, the callers waiting
        // for those windows would not resume between the rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (open() >= before)
            break;
    }
    return open() == 0;
}

bool MainFrame::readSetUp()
{
    return data::readSetUp(context());
}

bool MainFrame::readSetRep()
{
    return data::readSetRep(context());
}

void MainFrame::readSettingsRecords()
{
    data::Context& c = context();
    data::Globals& g = glo();
    if (readSetUp()) {
        // WinRoutine tells Win::ROUTINE what to do, so it is set right before each call. Codes 4
        // and 6 depend on the record read just before them and are skipped when that read fails;
        // code 1 runs either way.
        g.WinRoutine = 4;
        Win::ROUTINE(c);
    }
    g.WinRoutine = 1;
    Win::ROUTINE(c);
    if (readSetRep()) {
        g.WinRoutine = 6;
        Win::ROUTINE(c);
    }
    if (c.Access.Memos.tryOpen() == files::Level::Benign) {
        // The file is opened just for this lookup and closed whether or not a default memo is
        // found. DefaultMemo is only ever set here, so a missing memo leaves it as it was.
        c.MEM.DEFAULTMEMO = 1;
        if (c.Access.Memos.tryFetch(data::Memos::DefaultMemo_Key) == files::Level::Benign)
            g.DefaultMemo = 1;
        c.Access.Memos.close();
    }
}

void MainFrame::updateTitle()
{
    // The record is read again because this also runs on event 1028, when the copy in the context
    // may be out of date. Without a record the old title stays.
    if (readSetUp())
        setWindowTitle(TitlePrefix + titleText(context().SET).trimmed());
}

void MainFrame::updateTooltips()
{
    // A nonzero TOOLTIPOFF lets the tips through; eventFilter swallows them while tooltips_ is
    // false.
    if (readSetUp())
        tooltips_ = context().SET.TOOLTIPOFF != 0;
}

void MainFrame::applyTaxCaptions()
{
    if (!readSetUp())
        return;
    // Kept in a member because the clock uses it as well. That is why updateClock() runs at the
    // end: the time changes its format together with the captions.
    unitedStates_ = unitedStatesTax(context().SET);
    for (const MenuItem& item : menuItems()) {
        if (item.tax == TaxRole::None)
            continue;
        // Only rows with a tax role are touched, and each gets its caption and its visibility from
        // the same flag.
        if (QAction* a = actions_.value(itemId(item))) {
            a->setText(taxCaption(item, unitedStates_));
            a->setVisible(taxVisible(item, unitedStates_));
        }
    }
    if (QAction* b = buttons_.value("ChkBk"))
        b->setToolTip(unitedStates_ ? QStringLiteral("CheckBook...") : QStringLiteral("Cheque Book..."));
    updateClock();
}

void MainFrame::updateClock()
{
    platform::World& w = platform::World::current();
    // The day comes from the world and the time from the system clock.
    zones_[2]->setText(dayAndDate(w.today()));
    zones_[3]->setText(timeOfDay(picture::fromQTime(QTime::currentTime()), unitedStates_));
}

void MainFrame::showQueryGroup(QueryGroup g)
{
    // With a filter set, the items of the reporting group are shown and those of the other groups
    // hidden. With none, Query is switched off as a whole and its items keep the visibility they
    // last had.
    if (!glo().QBEFilter.empty()) {
        queryEnabled_ = true;
        queryGroup_ = g;
        for (const MenuItem& item : menuItems())
            if (item.group != QueryGroup::None)
                if (QAction* a = actions_.value(itemId(item)))
                    a->setVisible(item.group == g);
    } else {
        queryEnabled_ = false;
    }
    refreshItems();
}

void MainFrame::listOpened(Doc d, const QVariant& payload)
{
    // Each list says whether it opened or closed; the items stay enabled while any list of the kind is open.
    if (d == Doc::None || !payload.canConvert<bool>())
        return;
    int& n = openLists_[std::size_t(d)];
    // Two lists opened and one closed leave 1, so the items stay on. A close without an open
    // before it stops at 0, which keeps later counts right.
    n = payload.toBool() ? n + 1 : std::max(0, n - 1);
    refreshItems();
}

bool MainFrame::event(QEvent* e)
{
    const int type = int(e->type());
    // Numbers in this range end here and never reach QMainWindow, known or not. An event that is
    // not a UserEvent has an empty payload, and listOpened ignores that.
    if (type >= 1025 && type <= 4095) {
        auto* ue = dynamic_cast<runtime::UserEvent*>(e);
        const QVariant payload = ue ? ue->payload() : QVariant();
        if (docOfEvent(type) != Doc::None)
            listOpened(docOfEvent(type), payload);
        else if (groupOfEvent(type) != QueryGroup::None)
            showQueryGroup(groupOfEvent(type));
        else if (type == 1028)
            updateTitle();
        else if (type == 1030)
            updateTooltips();
        else if (type == 1044)
            applyTaxCaptions();
        return true;
    }
    // The rights may have been changed while another window had the focus. Before the sign-on and
    // during the close this is skipped, since there may be no login to ask about.
    if (e->type() == QEvent::WindowActivate && opened_ && !closing_) {
        showOperator();
        fetchRights();
        refreshItems();
    }
    return QMainWindow::event(e);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true ends the event, so no tip appears.
    if (e->type() == QEvent::ToolTip && !tooltips_)
        return true;
    return QMainWindow::eventFilter(watched, e);
}

void MainFrame::startSplash()
{
    // The splash is remembered so that the first choice can close it and closeEvent can remove it.
    if (rt().hasProcedure("Win:About"))
        splash_ = rt().start("Win:About");
}

void MainFrame::closeSplash()
{
    if (splash_) {
        QPointer<QWidget> s = splash_;
        // Cleared before the close, because closing runs the start-up checks, and their messages
        // let further choices in. A second call then finds nothing to close.
        splash_ = nullptr;
        s->close();
    }
}

void MainFrame::setLaunch(const Launch& l)
{
    data::Globals& g = glo();
    // A negative value leaves the global as it is. The new-document flags are only set here, so
    // the procedure that uses one has to clear it.
    if (l.startUp >= 0)
        g.StartUp = files::UInt8(l.startUp);
    if (l.sendEmail >= 0)
        g.SendEmail = files::UInt8(l.sendEmail);
    if (l.testData >= 0)
        g.TestData = files::UInt8(l.testData);
    switch (l.newFlag) {
    case NewFlag::CreditMemo:
        g.NewCreditMemo = 1;
        break;
    case NewFlag::Invoice:
        g.NewInvoice = 1;
        break;
    case NewFlag::PurchaseOrder:
        g.NewPurchaseOrder = 1;
        break;
    case NewFlag::None:
        break;
    }
}

void MainFrame::startTarget(const QString& name)
{
    rt().start(name);
}

void MainFrame::press(const ToolButton& b)
{
    if (blocked_)
        return;
    // The splash goes first, so its start-up checks have had their say before the chosen procedure
    // starts.
    closeSplash();
    Launch l;
    l.newFlag = b.newFlag;
    setLaunch(l);
    startTarget(QString::fromUtf8(b.procedure));
    refreshItems();
}

void MainFrame::choose(const MenuItem& item)
{
    if (blocked_)
        return;
    // Exit leaves the splash alone, because closeEvent deletes it without running the start-up
    // checks.
    if (item.action != Action::Exit)
        closeSplash();
    // A disabled item's choice never reaches the dispatch, hot key or not.
    if (!itemEnabled(item, itemState()))
        return;
    const QStringList procedures = itemProcedures(item);
    switch (item.action) {
    case Action::Submenu:
        break;
    case Action::Start:
        setLaunch(item.launch);
        // The mode goes along as a parameter of the start and not through a global.
        if (item.launch.mode)
            rt().start(procedures.value(0), {{QStringLiteral("Mode"), QString::fromLatin1(item.launch.mode)}});
        else
            startTarget(procedures.value(0));
        break;
    case Action::Run:
        setLaunch(item.launch);
        // Unlike Start, this holds the frame until the procedure has ended.
        run(procedures.value(0));
        break;
    case Action::BlankDocument:
        blankDocument(item);
        break;
    case Action::SingleDocPrint:
        singlePrint(item.doc);
        break;
    case Action::SingleDocEmail:
        singleEmail(item.doc);
        break;
    case Action::RemoveOldRecords:
        errs().show(QStringLiteral("WARNING! Deleted records cannot be restored.  Be Careful about dates!"),
                    errors::caption::ExcuseMeBang);
        removeOldRecords(procedures);
        break;
    case Action::RemoveInventory:
        setLaunch(item.launch);
        errs().show(QStringLiteral("Warning! Deleted Items cannot be restored!"), errors::caption::ExcuseMeBang);
        startTarget(procedures.value(0));
        break;
    case Action::Convert:
        runConvert();
        break;
    case Action::Calculator:
        runCalculator();
        break;
    case Action::PrinterSetup:
        printerSetup();
        break;
    case Action::BrowseOperators:
        // The rights follow what was changed in the list once it has closed.
        if (signOn_.browseOperators)
            signOn_.browseOperators(context(), this, [self = QPointer<MainFrame>(this)] {
                // The list reports back when it closes, and by then the frame may be gone or on
                // its way out.
                if (self && !self->dying_) {
                    self->fetchRights();
                    self->refreshItems();
                }
            });
        break;
    case Action::ChangePassword:
        changePassword();
        break;
    case Action::ChangeLogin:
        changeLogin();
        break;
    case Action::Exit:
        close();
        // Returns past refreshItems(), as a closed frame has no items left to bring up to date.
        return;
    case Action::HelpContents:
        help::showContents();
        break;
    case Action::HelpSearch:
        help::showSearch();
        break;
    case Action::HelpIndex:
        help::showIndex();
        break;
    case Action::Website:
        openOrSayWhy(setting("Website", "https://www.dunmeresoftware.com/"), QStringLiteral("web browser"));
        break;
    case Action::About:
        // A launch code left over from another item must not pass for an incomplete setup.
        glo().StartUp = 0;
        checkSetup(context());
        splash_ = rt().start(procedures.value(0));
        break;
    case Action::SupportMail:
        openOrSayWhy(setting("SupportMail", "mailto:support@dunmeresoftware.com"), QStringLiteral("e-mail program"));
        break;
    }
    refreshItems();
}

bool MainFrame::bringForward(const QString& name)
{
    // Looks for a visible dialog of that name directly below the frame. Callers stop when one is
    // found, so choosing an item twice does not open its window twice.
    for (QDialog* d : findChildren<QDialog*>(name, Qt::FindDirectChildrenOnly)) {
        if (d->isVisible()) {
            d->raise();
            d->activateWindow();
            return true;
        }
    }
    return false;
}

runtime::Task MainFrame::changeLogin()
{
    if (!signOn_.changeLogin || bringForward(QStringLiteral("Win:MyChangeLogin")))
        co_return;
    QPointer<MainFrame> self(this);
    const bool changed = co_await signOn_.changeLogin(context(), this);
    // A login that was not changed leaves the operator and the rights as they stand.
    if (!self || dying_ || !changed)
        co_return;
    showOperator();
    fetchRights();
    if (!(rights_ & bit(right::Access))) {
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        errs().show(m.text, m.caption, errors::Icon::Hand);
        // The close waits for the event loop, so this coroutine has ended before closeEvent starts
        // to take the windows down.
        QTimer::singleShot(0, this, [this] { close(); });
        co_return;
    }
    refreshItems();
}

runtime::Task MainFrame::changePassword()
{
    if (!signOn_.changePassword || bringForward(QStringLiteral("Win:MyChangePassword")))
        co_return;
    co_await signOn_.changePassword(context(), this);
}

runtime::Task MainFrame::editRights()
{
    // The shortcut works even while the menus are disabled, so the block has to be tested here.
    if (blocked_ || !signOn_.setAccess || bringForward(QStringLiteral("Win:MySetAccess")))
        co_return;
    QPointer<MainFrame> self(this);
    co_await signOn_.setAccess(context(), this, glo().AppNumBuffer.APPNUM, QStringLiteral("Amain"),
                               FrameActionList);
    if (!self || dying_)
        co_return;
    // The operator may have edited the very rights this frame runs under, so they are read again
    // at once.
    fetchRights();
    refreshItems();
}

QString MainFrame::convertProgram()
{
    return platform::companionProgram(QStringLiteral("convert"));
}

QString MainFrame::calculatorProgram() const
{
    const QString chosen = setting("Calculator", QString()).trimmed();
    // A calculator named in the settings is the only one tried. If it is not found the result is
    // empty, and the list below is not used as a substitute.
    if (!chosen.isEmpty())
        return QStandardPaths::findExecutable(chosen);
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

void MainFrame::runCalculator()
{
    const QString program = calculatorProgram();
    // A program that was found but could not be started ends in the same message as none at all.
    if (program.isEmpty() || !shell::start(program, {}))
        errs().show(QStringLiteral("No calculator program was found.|Install one, or name it as Calculator in "
                                   "the [Frame] section of the settings file (%1).")
                        .arg(data::Library::get().settings() ? data::Library::get().settings()->fileName() : QString()),
                    errors::caption::ExcuseMe);
}

runtime::Task MainFrame::runConvert()
{
    // Cancel is the preset answer, and anything but Ok stops here before a window has been closed.
    const unsigned answer = errs().show(
        QStringLiteral("Click on Cancel if you have any tables open. You must close them before continuing."),
        errors::caption::ExcuseMe, errors::Icon::Question, errors::Ok | errors::Cancel, errors::Cancel);
    if (answer != errors::Ok)
        co_return;
    // The conversion needs the data folder to itself: this station's windows,
    // connection and registration go first, and come back once it has ended.
    if (!closeWindows()) {
        errs().show(QStringLiteral("The open windows could not all be closed; the data files were not converted."),
                    errors::caption::ExcuseMe);
        co_return;
    }
    QPointer<MainFrame> self(this);
    block(true);
    // Drops the connection along with the context. The next call of context() makes a new one.
    ctx_.reset();
    data::Library& lib = data::Library::get();
    platform::World& world = platform::World::current();
    // The conversion cannot undo what dead stations left unsaved; their forms' routines can.
    if (lib.stations())
        data::undoDeadStations(*lib.stations(), world);
    // Comes after the undo, which still needs the stations this call gives up.
    lib.leaveStation();
    auto* program = new QProcess(this);
    program->setWorkingDirectory(world.workingFolder());
    program->setProcessEnvironment(world.programEnvironment());
    program->start(convertProgram(), {});
    co_await runtime::ended(program);
    // The process is a child of the frame and goes with it, so nothing below may be touched once
    // the frame is gone.
    if (!self || self->dying_)
        co_return;
    const QString out = QString::fromLocal8Bit(program->readAllStandardOutput()).trimmed();
    QString why = QString::fromLocal8Bit(program->readAllStandardError()).trimmed();
    // All three must hold: the program started, it ended by itself, and it returned 0.
    const bool converted =
        program->error() != QProcess::FailedToStart && program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0;
    // What the program wrote as its error comes first. Only when it wrote nothing is a reason made
    // up from the way it ended, such as "ended with code 3".
    if (!converted && why.isEmpty())
        why = program->error() == QProcess::FailedToStart
                  ? QStringLiteral("The conversion program (%1) could not be started.").arg(convertProgram())
                  : QStringLiteral("The conversion program ended with code %1.").arg(program->exitCode());
    program->deleteLater();

    // The station registers again before any record is read, and the block is lifted last, so no
    // item can be chosen while settings and rights are still missing.
    lib.rejoinStation();
    readSetUp();
    readSetRep();
    fetchRights();
    block(false);
    refreshItems();
    if (converted)
        statusBar()->showMessage(out.isEmpty() ? QStringLiteral("Your Data Files have been Converted.") : out, 15000);
    else
        errs().show(QStringLiteral("The data files were not converted completely.|%1").arg(why), errors::caption::Whoops);
}

runtime::Task MainFrame::printerSetup()
{
    // One at a time; asked again, the open one comes forward.
    if (printerDialog_) {
        printerDialog_->raise();
        printerDialog_->activateWindow();
        co_return;
    }
    // The printer outlives the dialog: the frame's children go first.
    QPrinter printer;
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, this);
    dialog->setObjectName("PrinterSetup");
    dialog->setWindowTitle(QStringLiteral("Printer Setup"));
    printerDialog_ = dialog.data();
    co_await runtime::ask(dialog, nullptr);
    // The dialog is null here if the frame took it along during the wait.
    if (dialog)
        dialog->deleteLater();
}

void MainFrame::blankDocument(const MenuItem& item)
{
    data::Globals& g = glo();
    // The launch code picks the kind: 12 is a credit memo, 13 an invoice, and any other a purchase
    // order. Only the number of that kind is set to 0.
    const int code = item.launch.startUp;
    const QStringList targets = itemProcedures(item); // memo list, normal, reversed
    g.StartUp = files::UInt8(code);
    // ThreadNo takes the old PrintChoice, so the copy has to come before the reset.
    g.ThreadNo = g.PrintChoice;
    g.PrintChoice = 0;
    const char* select = nullptr;
    if (code == 12) {
        g.CreditMemoNo = 0;
        select = "CreditMemo";
    } else if (code == 13) {
        g.InvoiceNo = 0;
        select = "Invoice";
    } else {
        g.PurchaseOrderNo = 0;
        select = "PurchaseOrder";
    }
    if (errs().askYes(QStringLiteral("Would you like to add a Memo?"), errors::caption::PardonMe, errors::No)) {
        // With a memo wanted, the memo list comes first. SelectString names the kind of document
        // for it, and StartUp keeps the launch code.
        g.SelectString = select;
        startTarget(targets.value(0));
        return;
    }
    // Without a memo, 5 replaces the launch code and the form is started directly. If the report
    // setup cannot be read, nothing starts.
    g.StartUp = 5;
    if (readSetRep())
        startTarget(context().SER.ReverseLogo ? targets.value(2) : targets.value(1));
}

void MainFrame::singlePrint(Doc d)
{
    if (!readSetRep())
        return;
    const DocNames n = docNames(d);
    const data::SetRep& ser = context().SER;
    // A receipt printer goes before the letterhead setting, but only for kinds that have a receipt
    // form.
    if (n.receipt && !ser.ReceiptPrinter.empty())
        startTarget(QString::fromUtf8(n.receipt));
    else
        startTarget(QString::fromUtf8(ser.ReverseLogo ? n.reverse : n.normal));
}

void MainFrame::block(bool on)
{
    // Holds are counted, so they may overlap: after two holds and one release the count is 1 and
    // the menus stay off. Each block(true) needs its block(false) as long as the frame lives.
    blocked_ += on ? 1 : -1;
    menuBar()->setEnabled(blocked_ == 0);
    toolbar_->setEnabled(blocked_ == 0);
}

// The name is taken by value, because the coroutine goes on after the caller's string has gone.
runtime::Task MainFrame::run(QString name)
{
    QPointer<MainFrame> self(this);
    block(true);
    const int response = co_await runtime::call(name, context());
    (void)response;
    if (!self || self->dying_)
        co_return;
    block(false);
    refreshItems();
}

runtime::Task MainFrame::singleEmail(Doc d)
{
    QPointer<MainFrame> self(this);
    data::Globals& g = glo();
    const DocNames n = docNames(d);
    // A purchase order goes to the vendor and the other kinds to the customer, so each is checked
    // against its own address.
    const bool known = d == Doc::PurchaseOrder ? !g.VendorEmailAddress.empty() : !g.CustomerEmailAddress.empty();
    if (!known) {
        errs().show(QString::fromUtf8(n.noAddress), errors::caption::ExcuseMe);
        co_return;
    }
    if (!readSetUp())
        co_return;
    data::Context& c = context();
    // With MakePDF on, mailing runs through the print procedures, and SendEmail tells them so.
    // Otherwise the plain e-mail windows below are used.
    if (c.SET.MakePDF) {
        g.SendEmail = 1;
        if (d != Doc::Customer) {
            // The letterhead as the frame read the report setup.
            startTarget(QString::fromUtf8(c.SER.ReverseLogo ? n.reverse : n.normal));
            co_return;
        }
        block(true);
        const int response = co_await runtime::call(QStringLiteral("Win:AskforDay"), c);
        if (!self || self->dying_)
            co_return;
        block(false);
        // The statement follows only if the day was given; after a cancel nothing starts.
        if (response == platform::RequestCompleted)
            startTarget(QString::fromUtf8(n.normal));
        co_return;
    }
    if (d == Doc::Customer) {
        // The statement's window is started and left to itself, while the other kinds are awaited
        // under a block.
        startTarget(QString::fromUtf8(n.mail));
        co_return;
    }
    block(true);
    const int response = co_await runtime::call(QString::fromUtf8(n.mail), c);
    (void)response;
    if (!self || self->dying_)
        co_return;
    block(false);
}

runtime::Task MainFrame::removeOldRecords(QStringList procedures)
{
    QPointer<MainFrame> self(this);
    block(true);
    // The first name is the prompt for the dates and the rest are the removal steps. If the prompt
    // is not completed, no step runs.
    const int response = co_await runtime::call(procedures.value(0), context());
    if (!self || self->dying_)
        co_return;
    if (response == platform::RequestCompleted) {
        // The steps take the prompt's dates as they stood when it closed.
        const data::Globals& g = glo();
        platform::Parameters range;
        range.insert(QStringLiteral("start"), std::int32_t(g.StartDate));
        range.insert(QStringLiteral("end"), std::int32_t(g.EndDate));
        // Starts at 1 because 0 was the prompt. The steps run one after the other, and since their
        // results are ignored, a cancelled one does not stop those behind it.
        for (int i = 1; i < procedures.size(); ++i) {
            const int done = co_await runtime::call(procedures[i], context(), range);
            (void)done;
            if (!self || self->dying_)
                co_return;
        }
    }
    block(false);
    refreshItems();
}

runtime::Task MainFrame::backupAndClose()
{
    QPointer<MainFrame> self(this);
    block(true);
    const int response = co_await runtime::call(QStringLiteral("Win:ArchiveBackupDataFile"), context());
    (void)response;
    if (!self || self->dying_)
        co_return;
    block(false);
    // Set before close(), so that closeEvent takes its short way out and does not offer the backup
    // again. The program ends whatever the backup answered.
    ended_ = true;
    close();
}

void MainFrame::closeEvent(QCloseEvent* e)
{
    // The second pass, after a backup. Windows, placement and login were dealt with in the first.
    if (ended_) {
        clock_->stop();
        errs().setProcedureName(QString());
        e->accept();
        emit ended();
        return;
    }
    if (closing_) {
        e->ignore(); // the backup offered at exit is still running
        return;
    }
    closing_ = true;
    // At exit the splash goes without its start-up checks.
    delete splash_.data();
    // Comes before the logout, so when a window stays open the operator is still signed on and can
    // carry on working. closing_ is taken back to let a later close try again.
    if (!closeWindows()) {
        closing_ = false;
        e->ignore();
        return;
    }
    // A frame whose sign-on failed does not overwrite the stored placement.
    if (opened_)
        storePlacement();
    data::Globals& g = glo();
    const std::int32_t handle = g.AppNumBuffer.APPNUM;
    if (handle != 0) {
        accesskit::ds_Logout(handle);
        // The entry is searched for by its handle, as it need not be the first in the queue. The
        // buffer then takes the front entry, or an empty one when none is left.
        auto it = std::find_if(g.AppNumQueue.begin(), g.AppNumQueue.end(),
                               [handle](const data::Globals::AppNumEntry& a) { return a.APPNUM == handle; });
        if (it != g.AppNumQueue.end())
            g.AppNumQueue.erase(it);
        g.AppNumBuffer = g.AppNumQueue.empty() ? data::Globals::AppNumEntry{} : g.AppNumQueue.front();
    }
    // The conditions run in order: the record has to be read before its field is tested, and the
    // question comes last, so it is asked only when a backup can be started. A nonzero
    // TURNOFFBACKUP is what leads to it.
    if (opened_ && readSetUp() && context().SET.TURNOFFBACKUP &&
        rt().hasProcedure(QStringLiteral("Win:ArchiveBackupDataFile")) &&
        errs().askYes(QStringLiteral("Do you wish to backup your Data Files?"), errors::caption::OneLastQuestion,
                      errors::No)) {
        // This close is refused and closing_ stays set, so further attempts are ignored until
        // backupAndClose closes the frame itself.
        e->ignore();
        backupAndClose();
        return;
    }
    ended_ = true;
    clock_->stop();
    errs().setProcedureName(QString());
    e->accept();
    emit ended();
}

bool saveScreenshot(QWidget* w, const QString& file)
{
    // False stands for no widget as well as for a file that could not be written.
    if (!w)
        return false;
    return w->grab().save(file, "PNG");
}

} // namespace frame
