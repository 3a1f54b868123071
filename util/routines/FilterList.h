#pragma once

#include "util/routines/FilterBase.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QLineEdit;
class QTableView;
class QWidget;

namespace errors {
class ErrorManager;
}
namespace settings {
class SettingsManager;
}

namespace util {

// The caller's face of the query builder.
class IFilter {
public:
    virtual ~IFilter() = default;
    virtual void Save(const QString& name) = 0;
    virtual void SaveAs(const QString& name) = 0;
    virtual void Load(const QString& name) = 0;
    virtual QString GetFilter() = 0;
    virtual void AddCol(const QString& name, const QString& expression, qint32 dataType, const QString& picture,
                        bool caseSensitive) = 0;
};

// Filter rows edited in place on a QTableView (drop lists for column,
// operator and connector, an entry for the value), rows made by dropping
// "column;value" on it, and queries saved by name in the settings.
class CFilterList : public QObject, public CFilterBase, public IFilter {
public:
    explicit CFilterList(errors::ErrorManager& errors, QObject* parent = nullptr);
    ~CFilterList() override;

    // IFilter; the names are not used, as the operations without one.
    void Save(const QString&) override { Save(); }
    void SaveAs(const QString&) override { SaveAs(); }
    void Load(const QString&) override { Load(); }
    QString GetFilter() override;
    void AddCol(const QString& name, const QString& expression, qint32 dataType, const QString& picture,
                bool caseSensitive) override;

    void Reset() override;
    void Load() override;
    virtual void Save();
    virtual void SaveAs();
    // The name of the query to save, asked for in the window "Query Name"; blank when cancelled.
    virtual void AskQueryName();

    bool InitIni(const QString& fileName);
    void InitIni(settings::SettingsManager& settings);
    void Init(QTableView* list, QWidget* window);
    void RegisterEvents();
    void FillConnectOpe();
    void FillColOpe(const std::vector<ColOperator>& table);
    void FillColOpeEx(const std::vector<ColOperatorEx>& table);

    // The list's keys and mouse, seen through an event filter.
    void OnDrop(const QString& text);
    void AddRows();
    void DeleteRow(int row);
    void EditRow(int row, int column);

    QString AppName, ProcName, CurrentQuery, DefaultOpeOnDrop;
    QStringList ColQ;
    QStringList ConnectOpeQ;
    std::vector<ColOperator> ColOpeQ;
    std::vector<ColOperatorEx> ColOpeExQ;

    // The caller's own controls outside the list for the current row's
    // operator, connector and value (null: none); set before RegisterEvents.
    QPointer<QWidget> ConnectOpe, ColumnOpe, ValueEntry;

    QAbstractItemModel* model() const;
    QTableView* list() const { return list_; }

    // The settings sections of the saved queries.
    QString listSection() const;
    QString querySection(const QString& name) const;
    // The saved query names by entry number (blank: deleted).
    QStringList savedNames() const;
    void loadQuery(const QString& name);
    void deleteQuery(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editorClosed(int row, bool cancelled);
    void afterConnectionEdit(int row);
    void setConnection(int row, const QString& connection);
    void OnAccepted(QWidget* control);

    class Model;
    class Delegate;
    friend class Model;
    errors::ErrorManager& errors_;
    std::unique_ptr<settings::SettingsManager> ownSettings_;
    settings::SettingsManager* IniMgr = nullptr;
    QPointer<QTableView> list_;
    QPointer<QWidget> window_;
    Model* model_ = nullptr;
    int insertedRow_ = -1;
};

}  // namespace util
