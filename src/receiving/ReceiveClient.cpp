/*
 * Adapts the real POP3 client to the ReceiveClient interface. The constructor makes a Pop3Client
 * as a child of this object, so it is deleted with it, and connects each of its events to the
 * ReceiveClient signal of the same name; each command method then passes its arguments straight
 * through to that client. A session holding a ReceiveClient thus hears the real client's answers
 * as its own signals.
 */
#include "ReceiveClient.h"

#include "Pop3Client.h"

Pop3ReceiveClient::Pop3ReceiveClient(QObject *parent)
    : ReceiveClient(parent)
    , m_client(new Pop3Client(this))
{
    // Signal-to-signal connections: each Pop3Client event is re-emitted with the same arguments.
    // They are made here, before any command can be sent, so no answer goes unheard.
    connect(m_client, &Pop3Client::OnConnected, this, &ReceiveClient::OnConnected);
    connect(m_client, &Pop3Client::OnPasswordSentInClear, this,
            &ReceiveClient::OnPasswordSentInClear);
    connect(m_client, &Pop3Client::OnGetTotalOfMails, this, &ReceiveClient::OnGetTotalOfMails);
    connect(m_client, &Pop3Client::OnGetMsgID, this, &ReceiveClient::OnGetMsgID);
    connect(m_client, &Pop3Client::OnRetrieved, this, &ReceiveClient::OnRetrieved);
    connect(m_client, &Pop3Client::OnNotRetrieved, this, &ReceiveClient::OnNotRetrieved);
    connect(m_client, &Pop3Client::OnGetMsgHeader, this, &ReceiveClient::OnGetMsgHeader);
    connect(m_client, &Pop3Client::OnGetMsgTag, this, &ReceiveClient::OnGetMsgTag);
    connect(m_client, &Pop3Client::OnDeleted, this, &ReceiveClient::OnDeleted);
    connect(m_client, &Pop3Client::OnError, this, &ReceiveClient::OnError);
    connect(m_client, &Pop3Client::OnClosed, this, &ReceiveClient::OnClosed);
}

// The Pop3Client needs no deleting here: it is a child of this object.
Pop3ReceiveClient::~Pop3ReceiveClient() = default;

qint32 Pop3ReceiveClient::StartSSL()
{
    // The client's result passes back unchanged.
    return m_client->StartSSL();
}

void Pop3ReceiveClient::EndSSL()
{
    m_client->EndSSL();
}

void Pop3ReceiveClient::setTlsUsedBefore(bool on)
{
    m_client->setTlsUsedBefore(on);
}

void Pop3ReceiveClient::setPort(qint32 port)
{
    m_client->setPort(port);
}

void Pop3ReceiveClient::setTimeout(qint32 seconds)
{
    m_client->setTimeout(seconds);
}

void Pop3ReceiveClient::setEnableLog(qint32 on)
{
    m_client->setEnableLog(on);
}

void Pop3ReceiveClient::Connect(const QString &server, const QString &user, const QString &password)
{
    m_client->Connect(server, user, password);
}

void Pop3ReceiveClient::GetTotalOfMails()
{
    m_client->GetTotalOfMails();
}

void Pop3ReceiveClient::GetMsgID(qint32 lMsg)
{
    m_client->GetMsgID(lMsg);
}

void Pop3ReceiveClient::Retrieve(qint32 lMsg)
{
    m_client->Retrieve(lMsg);
}

void Pop3ReceiveClient::GetMsgHeader(qint32 lMsg)
{
    m_client->GetMsgHeader(lMsg);
}

void Pop3ReceiveClient::GetMsgTag(qint32 lMsg)
{
    m_client->GetMsgTag(lMsg);
}

void Pop3ReceiveClient::DeleteMsg(qint32 lMsg)
{
    m_client->DeleteMsg(lMsg);
}

void Pop3ReceiveClient::Close()
{
    m_client->Close();
}

bool Pop3ReceiveClient::IsConnected() const
{
    return m_client->IsConnected();
}
