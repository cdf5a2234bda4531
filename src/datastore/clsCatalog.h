#pragma once

#include "CatalogConnection.h"
#include "CatalogRecordset.h"
#include "CatalogResult.h"
#include "CatalogTransaction.h"
#include "clsAccount.h"
#include "clsMail.h"
#include "clsMailingList.h"
#include "clsRule.h"
#include "clsTemplate.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The one road to a database: the program's own SQLite file or, for the
// list import, an outside Access file read through ODBC. A catalog opens on
// demand, reads into detached record sets and reports every failure through
// modUtility::RaiseError, except where an operation passes it on in a
// CatalogResult. Statements carry their values as bound parameters, so a
// statement written to the error log never holds a value.
//
// One catalog is used from one thread only.
class clsCatalog
{
public:
    clsCatalog();
    ~clsCatalog();
    clsCatalog(const clsCatalog &) = delete;
    clsCatalog &operator=(const clsCatalog &) = delete;

    // Stored unchanged; the next open uses it.
    QString ConnectionString() const;
    void setConnectionString(const QString &connectionString);

    // Start-up marks the catalog of the program's own database. Only that
    // catalog upgrades the schema when it opens: an outside file is never
    // altered, even one that has a table named tblMail.
    bool IsApplicationCatalog() const;
    void setApplicationCatalog(bool application);

    bool IsConnected() const;

    // Each argument that is not empty replaces the stored one. Opens a new
    // connection (releasing the one held before), logs "Connected to
    // database successfull." and, on the application catalog, upgrades the
    // schema. Failures are reported, never passed on; a failed upgrade
    // leaves the catalog open.
    void OpenCatalog(const QString &sConnectionString = {}, const QString &sUser = {},
                     const QString &sPassword = {});
    void CloseCatalog();

    // Reads every row of sSQL into a detached record set. The catalog must
    // be open already. A failure is reported (source "GetRecordSetRO(): "
    // and the statement) and also returned, so a caller can tell it apart.
    CatalogResult<CatalogRecordset> GetRecordsetRO(const QString &sSQL,
                                                   const QVariantList &values = {});

    // Adds the columns a tblMail of the previous layout lacks. Run by
    // OpenCatalog on the application catalog; passes its failure on.
    CatalogResult<void> UpdateDataBase();

    // The list import's queries on a catalog of its own over an outside
    // database (clsCatalogImport.cpp). Each reports its failures and gives none.
    // The names of the tables, then of the views.
    std::optional<QStringList> GetImportTableCollection();
    // The column names of a table, in table order.
    std::optional<QStringList> GetImportMailingListColumns(const QString &sTableName);
    // The given columns, in that order, of every row of a table.
    std::optional<CatalogRecordset> GetMailingListRSFromTable(const QString &sTableName,
                                                              const QStringList &columns);
    // The same rows read forward, each handed to onRow (false stops), so a
    // table of any size is never held whole. False after a failure, which
    // is reported like GetMailingListRSFromTable's.
    bool ReadMailingListRowsFromTable(const QString &sTableName, const QStringList &columns,
                                      const CatalogConnection::RowHandler &onRow);

    // Records: campaigns, accounts, rules, mailing lists and drafts.
    //
    // Every read makes new record objects, in the order of its query; an add
    // writes the new id into the object it was given and returns that object.
    // An operation that reports its failure (through modUtility::RaiseError)
    // then gives no record, false, or a failed result that was reported
    // already; those marked "passes on" give their failure unreported in the
    // result instead. Names are compared without regard to case. Deletes take
    // a comma-separated id list, do nothing for an empty one, and tell
    // whether the rows are gone.

    // Campaigns, with their bodies and send rule (clsCatalogMail.cpp).
    clsMailPtr GetMail(qint32 lId);
    // The campaigns of one folder, or of all for 0.
    CatalogResult<MailCollection> GetMails(qint16 iMailType);
    // Every campaign not in Sent Items, without its filter, blind-copy and
    // tracking settings. Passes on.
    CatalogResult<MailCollection> GetNotSendMails();
    // Sets the three last arguments from the campaign's bodies; without
    // bodies they keep what the caller put in.
    void GetMessage(qint32 lId, qint32 &iType, QString &sHTML, QString &sText);
    // Give the next free id, deleting that id's progress entry in send.sts.
    // Passes on; the record keeps the id even when the add failed.
    CatalogResult<clsMailPtr> AddMail(const clsMailPtr &oMail);
    // Rewrites the row (recipients and subject trimmed), bodies and send
    // rule. Passes on.
    CatalogResult<clsMailPtr> UpdateMail(const clsMailPtr &oMail);
    // Stores the folder, send time, count, range and status only; a null
    // campaign gives null.
    clsMailPtr UpdateSentMail(const clsMailPtr &oMail);
    bool DeleteMail(const QString &lId);

    // Accounts, with their message rules (clsCatalogAccount.cpp). The
    // passwords live in the SecretStore under the account's id; the
    // database's password columns stay empty.
    CatalogResult<AccountCollection> GetAccounts(qint32 iType);
    clsAccountPtr GetAccount(qint32 iType, qint32 lId);
    CatalogResult<AccountCollection> GetAllTypeAccounts();
    clsAccountPtr GetAllTypeAccount(qint32 lId);
    // The account with that id, or every account for 0.
    CatalogResult<AccountCollection> GetALLAccountsCollection(qint32 lId);
    clsAccountPtr GetAccountByName(const QString &sName);
    bool IsExistAccountName(const QString &sName);
    // The same, passing over the account lExceptID (0 for none).
    bool IsExistAccountName(const QString &sName, qint32 lExceptID);
    // Store the row and its rule links in one transaction, then the
    // passwords. The add's record keeps its id even when the add failed;
    // the update stores Name and Username trimmed and leaves the record so.
    clsAccountPtr AddAccount(const clsAccountPtr &oAccount);
    clsAccountPtr UpdateAccount(const clsAccountPtr &oAccount);
    // Stores LastCheck alone, so edits made meanwhile to the rest of the
    // account are kept.
    clsAccountPtr UpdateAccountLastCheck(const clsAccountPtr &oAccount);
    bool DeleteAccount(const QString &sIdList);

    // Rules and their links (clsCatalogRule.cpp). iType 0 is a message
    // rule, 1 a send rule.
    CatalogResult<RuleCollection> GetRules(qint32 iType);
    // The first rule of the kind when lId is 0.
    clsRulePtr GetRule(qint32 iType, qint32 lId);
    // Passes on; the record keeps its new id even when the insert failed.
    CatalogResult<clsRulePtr> AddRule(const clsRulePtr &oRule);
    // Stores Name and Condition trimmed; false (reported) when the statement
    // failed.
    bool UpdateRule(const clsRulePtr &oRule);
    // Also deletes the rules' links to accounts and campaigns.
    bool DeleteRule(const QString &sIdList);
    bool IsExistRuleName(const QString &sName);
    // "AutoReply" followed by one more than the highest number that follows
    // "AutoReply" in a rule name; empty (and logged) when that overflows.
    QString GetAutoReplyRuleName();
    // The message rules linked to the account, in name order; their kind
    // is not read.
    CatalogResult<RuleCollection> GetAccountRules(qint32 lAccountID);
    // The accounts linked to the rule, holding only id, Name, UserEmail and
    // POPServer. Passes on.
    CatalogResult<AccountCollection> GetRuleAccounts(qint32 lRuleID);
    // Replaces the rule's account links in one transaction. Passes on.
    CatalogResult<void> AddRuleAccounts(qint32 lRuleID, const AccountCollection &accounts);

    // Mailing lists and message drafts (clsCatalogList.cpp). Rows only: the
    // list files, outside tables and draft files stay untouched.
    CatalogResult<MailingListCollection> GetMailingLists();
    // The first list in name order when lId is 0.
    clsMailingListPtr GetMailingList(qint32 lId);
    // The first list of that name; for an empty name the first row at all.
    clsMailingListPtr GetMailingListsByName(const QString &sListName);
    clsMailingListPtr AddMailingList(const clsMailingListPtr &oMailingList);
    // Stores Description and FileLocation trimmed.
    void UpdateMailingList(const clsMailingListPtr &oMailingList);
    bool DeleteMailingList(const QString &sIdList);
    CatalogResult<TemplateCollection> GetTemplates();
    clsTemplatePtr GetTemplate(qint32 lId);
    clsTemplatePtr AddMessageTemplate(const clsTemplatePtr &oTemplate);
    // Stores Subject and FileLocation trimmed; true once the statement ran.
    bool UpdateMessageTemplate(const clsTemplatePtr &oTemplate);
    bool DeleteTemplate(const QString &sIdList);

protected:
    // The query frame of the catalog's operations.

    // Opens the catalog when it is not connected. Every operation that runs
    // a statement calls it first.
    void CheckConnection();

    // Rows the caller means to rewrite: read like GetRecordsetRO on the open
    // connection (inside the caller's transaction, if any) and reported with
    // "GetRecordsetRW(): " and the statement; the changes go back through
    // Execute.
    CatalogResult<CatalogRecordset> GetRecordsetRW(const QString &sSQL,
                                                   const QVariantList &values = {});

    // Pass their failure on with the statement as its source; nothing is
    // reported. A catalog that is not open fails them.
    CatalogResult<CatalogRecordset> Query(const QString &sql, const QVariantList &values = {});
    // Gives the number of rows the statement changed.
    CatalogResult<qint64> Execute(const QString &sql, const QVariantList &values = {});

    // Begins an IMMEDIATE transaction: no other writer can start until it
    // ends. Transactions do not nest.
    CatalogResult<CatalogTransaction> BeginTransaction();

    // The id for a row to add to table: the highest id in use plus 1, or 1
    // in an empty table. Taken only inside a transaction, which must also
    // hold the insert, so no other writer can take the same id.
    CatalogResult<qint32> NewId(const QString &table, const QString &idColumn);

    // The names of the tables or of the views of the database.
    CatalogResult<QStringList> TableNames(CatalogTableKind kind);
    // A table or column name made safe to place in a statement.
    CatalogResult<QString> QuoteName(const QString &name);

    // The ids of a comma-separated id list ("3,7,12"): decimal digits and
    // commas only, no blanks, no empty item. An empty list gives no ids.
    static CatalogResult<QList<qint32>> ParseIdList(const QString &idList);
    // "?,?,?" for count values, to place inside "in(" and ")".
    static QString Placeholders(qsizetype count);

private:
    // Shared by the record operations (clsCatalogRecords.cpp).
    CatalogResult<void> Run(const QString &sql, const QVariantList &values = {});
    // Runs each statement with the same values; stops at the first failure.
    CatalogResult<void> RunEach(const QStringList &statements, const QVariantList &values);
    // Runs an update of one record's row. Fails, "The record no longer
    // exists.", when it changed no row: a record deleted meanwhile must not
    // have its linked rows written again under an id the next add reuses.
    CatalogResult<void> RunOnRecord(const QString &sql, const QVariantList &values);
    // Begins a transaction, runs work and commits; rolls back on a failure
    // of any step before it returns it.
    CatalogResult<void> InTransaction(const std::function<CatalogResult<void>()> &work);
    // Runs each "... in(" prefix with the list's ids in one transaction;
    // reports a failure with the source.
    bool DeleteIdList(const QString &source, const QString &idList, const QStringList &prefixes);

    // Reports a row that a read leaves out because its values cannot be
    // converted; the rows around it are read on.
    static void ReportLeftOutRow(const QString &source, const CatalogRecord &row,
                                 const QString &idColumn, const CatalogError &error);

    // clsCatalogMail.cpp
    CatalogResult<MailCollection> GetMailsCollection(qint16 iType, qint32 lId);
    CatalogResult<MailCollection> ReadMails(const QString &sql, const QVariantList &values,
                                            bool withOptions);
    CatalogResult<void> WriteMessage(const clsMail &mail);

    // clsCatalogAccount.cpp
    CatalogResult<AccountCollection> GetAccountsCollection(qint32 iType, qint32 lId);
    CatalogResult<AccountCollection> ReadAccounts(const QString &sql, const QVariantList &values);
    // The account of one row, without its rules; fails on a value that
    // cannot be converted.
    CatalogResult<clsAccountPtr> AccountFromRecord(const CatalogRecord &row);
    QString StoredPassword(qint32 accountId, const CatalogRecord &row, const QString &column);
    CatalogResult<void> AddAccountRules(qint32 lAccountID, const RuleCollectionPtr &rules);

    // clsCatalogRule.cpp
    CatalogResult<RuleCollection> GetRulesCollection(qint32 iType, qint32 lId);
    using AccountRuleLink = std::pair<qint32, qint32>; // account id, rule id
    // Replaces the links of one account or rule (side "acID" or "rlID").
    CatalogResult<void> ReplaceAccountRuleLinks(const QString &side, qint32 id,
                                                const QList<AccountRuleLink> &links);
    CatalogResult<qint32> GetMailRule(qint32 lMailID);

    // clsCatalogList.cpp: the two registers share their steps.
    template<typename Record>
    CatalogResult<QList<QSharedPointer<Record>>> ReadRegister(const QString &source, qint32 lId);
    template<typename Record>
    QSharedPointer<Record> AddToRegister(const QString &source,
                                         const QSharedPointer<Record> &record);
    template<typename Record>
    bool UpdateRegister(const QString &source, const QSharedPointer<Record> &record);
    CatalogResult<MailingListCollection> GetMailingListsCollection(qint32 lId);
    CatalogResult<TemplateCollection> GetTemplatesCollection(qint32 lId);

    // clsCatalogImport.cpp: the statement of GetMailingListRSFromTable, built
    // into statement as far as it goes; the quoting failure when a name
    // cannot be quoted.
    std::optional<CatalogError> MailingListSelect(const QString &sTableName,
                                                  const QStringList &columns, QString &statement);

    CatalogResult<CatalogRecordset> ReadReporting(const QString &sourcePrefix, const QString &sql,
                                                  const QVariantList &values);
    CatalogResult<std::shared_ptr<CatalogConnection>> OpenConnection() const;

    // Held from a successful open until CloseCatalog or the next open: the
    // catalog is connected exactly while it holds one.
    std::shared_ptr<CatalogConnection> m_connection;
    bool m_application = false;
    QString m_connectionString;
    QString m_user;
    QString m_password;
};
