#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace util {

// Data types of filter columns; any other code counts as a number.
enum FilterDataType : qint32 { FilterDate = 4, FilterTime = 5, FilterString = 18 };

struct FilterRow {
    QString Column;      // a column name
    QString Operator;    // an operator name
    QString Value;       // as the user typed it
    QString Connection;  // "AND", "AND (...", "...) AND", "OR", "OR (...", "...) OR", "DONE", "...) DONE"
};

struct ColFilter {
    QString ColName;      // shown to the user and stored in rows
    QString ColName_Sql;  // written into the filter for this column
    qint32 ColDataType = 0;
    QString ColPicture;
    bool CaseSensitive = false;
};

struct ColOperator {
    QString OperatorUser;  // the name offered to the user
    QString Operator;      // the template
};

struct ColOperatorEx {
    qint32 ColDataType = 0;
    QString OperatorUser;
    QString Operator;
};

// Turns filter rows into one filter: in the native filter language, which
// expr::Expression parses, or as an SQLite condition. Every value goes in as
// one literal (expr::literal); the SQL condition also comes as a text with
// "?" for each literal and the values to bind, the only form to hand to the
// database.
class CFilterBase {
public:
    CFilterBase();
    virtual ~CFilterBase() = default;

    // Builds SqlFilterStr (and, in SQL mode, SqlParamStr and SqlParams); true
    // when a complete filter was built.
    virtual bool GenerateFilter();
    // The members of a set operator, joined by commas.
    virtual QString GenerateSet(const QString& values, qint32 dataType, const QString& picture = {});
    // The expression of one row; empty when the row gives none.
    virtual QString ParseAndReplace(const FilterRow& row, const ColFilter& column, const ColOperator& op);
    virtual void Reset();
    virtual void Save(const QString&) {}
    virtual void SaveAs(const QString&) {}
    virtual void SetCaseSensitive(bool flag);
    virtual void Load() {}

    // The built-in operator tables, by mode.
    static const std::vector<ColOperator>& builtInOperators(bool sql);
    static const std::vector<ColOperatorEx>& builtInOperatorsEx(bool sql);

    std::vector<FilterRow> FilterQ;
    std::vector<ColFilter> ColFilterQ;
    const std::vector<ColOperator>* ColOpeQRef = nullptr;
    const std::vector<ColOperatorEx>* ColOpeExQRef = nullptr;
    QString UserId, AppId, ProcId, QueryName;
    bool Saved = false;
    bool IsNew = true;
    bool UseSql = false;
    bool CopyToCb = false;
    QString SqlFilterStr;
    // SQL mode: the condition with "?" in place of each literal, and their values in order.
    QString SqlParamStr;
    QVariantList SqlParams;

protected:
    // The row's expression with every value held between markers, for the
    // two renderings of GenerateFilter.
    QString expandRow(const FilterRow& row, const ColFilter& column, const ColOperator& op);

private:
    QStringList setMembers(const QString& values, const ColFilter& column, const QString& picture);
    const ColFilter* columnNamed(const QString& name) const;
    const ColOperator* operatorNamed(const QString& name) const;
};

}  // namespace util
