#pragma once

#include "frame/MenuTable.h"
#include "frame/signon/SignOn.h"
#include "platform/context/ThreadContext.h"
#include "platform/runtime/Runtime.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace data {
class Context;
}

namespace frame {

// The sign-on windows the frame opens; tests put scripted ones in their place.
struct SignOnWindows {
    std::function<bool(data::Context&, QWidget*)> login = Win::MySplashLogin;
    std::function<runtime::Question(data::Context&, QWidget*)> changeLogin = Win::MyChangeLogin;
    std::function<runtime::Question(data::Context&, QWidget*)> changePassword = Win::MyChangePassword;
    std::function<void(data::Context&, QWidget*, std::function<void()>)> browseOperators = Win::MyBrowseOperator;
    std::function<runtime::Question(data::Context&, QWidget*, std::int32_t, const QString&, const QString&)>
        setAccess = Win::MySetAccess;
};

// The application frame "Amain": every list, form and report window is a
// child of its MDI area; its menus and toolbar are made from the menu table.
//
// Lists tell it about themselves with runtime::Runtime::postToFrame: 1025
// (credit memos), 1026 (purchase orders), 1027 (customers) and 4095 (invoices)
// carry a bool payload, true as the list opens and false as it closes, and the
// single-document items of the kind stay enabled while any such list is open;
// 1031 ... 1043 after a new selection (the frame reads GLO:QBEFilter); the
// setup form posts 1028, 1030 and 1044 after saving or closing.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(SignOnWindows signOn = {}, QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* mdiArea() const { return mdi_; }

    // Shows the frame and signs the operator on. False when the frame may not
    // open (sign-on cancelled, or no right to the frame): the program ends.
    bool open();
    // The operator cancelled the sign-on prompt: the program ends at once,
    // without any of its shut-down steps.
    bool signOnCancelled() const { return signOnCancelled_; }

    // The frame's own context, on which the windows it waits for run.
    data::Context& context();

    // The menu item or toolbar button of that id (objectName); null for none.
    QAction* action(const QString& id) const;
    QAction* button(const QString& id) const;
    QMenu* menu(const QString& id) const;
    QLabel* statusZone(int zone) const;

    std::uint32_t frameRights() const { return rights_; }
    int openLists(Doc d) const { return openLists_[std::size_t(d)]; }
    bool tooltipsOn() const { return tooltips_; }
    QWidget* splash() const { return splash_; }

    // The program that the conversion item starts, and the calculator.
    static QString convertProgram();
    QString calculatorProgram() const;

signals:
    // The frame finished closing (after the backup offer).
    void ended();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void showPlaced();
    void storePlacement();
    bool closeWindows();
    ItemState itemState() const;
    void refreshItems();
    void fetchRights();
    void readSettingsRecords();
    void updateTitle();
    void updateTooltips();
    void applyTaxCaptions();
    void updateClock();
    void showOperator();
    void showQueryGroup(QueryGroup g);
    void listOpened(Doc d, const QVariant& payload);
    void closeSplash();
    void startSplash();

    void choose(const MenuItem& item);
    void press(const ToolButton& b);
    void setLaunch(const Launch& l);
    void startTarget(const QString& name);
    // The sign-on windows, awaited one of a kind at a time: asked again, the open one comes forward.
    bool bringForward(const QString& name);
    runtime::Task changeLogin();
    runtime::Task changePassword();
    runtime::Task editRights();
    void runCalculator();
    runtime::Task runConvert();
    runtime::Task printerSetup();
    void blankDocument(const MenuItem& item);
    void singlePrint(Doc d);
    bool readSetRep();
    bool readSetUp();

    // The windows the frame waits for, on its own context; the menus wait too.
    runtime::Task run(QString name);
    runtime::Task singleEmail(Doc d);
    runtime::Task removeOldRecords(QStringList procedures);
    runtime::Task backupAndClose();
    void block(bool on);

    SignOnWindows signOn_;
    QMdiArea* mdi_;
    QToolBar* toolbar_ = nullptr;
    std::unique_ptr<platform::ThreadContext> ctx_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> buttons_;
    std::array<QLabel*, 4> zones_{};
    QTimer* clock_ = nullptr;
    std::uint32_t rights_ = 0;
    std::array<int, DocKinds> openLists_{};
    QueryGroup queryGroup_ = QueryGroup::None;
    bool queryEnabled_ = false;
    bool tooltips_ = true;
    bool unitedStates_ = true;
    int blocked_ = 0;
    bool opened_ = false;
    bool signOnCancelled_ = false;
    bool closing_ = false;
    bool ended_ = false;
    bool dying_ = false;
    QPointer<QWidget> splash_;
    QPointer<QWidget> printerDialog_;
};

// Saves a picture of the window as it stands; false when it could not be written.
bool saveScreenshot(QWidget* w, const QString& file);

} // namespace frame
