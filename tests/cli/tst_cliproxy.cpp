// SPDX-License-Identifier: MIT
// The proxy read from http_proxy and no_proxy, as scripts set them for curl and wget.
#include "cli/environmentproxy.h"

#include <QTest>
#include <QUrl>

using namespace Qorvin::Cli;

class TestCliProxy : public QObject
{
    Q_OBJECT

private slots:
    void proxyForAddress_data();
    void proxyForAddress();
};

void TestCliProxy::proxyForAddress_data()
{
    QTest::addColumn<QByteArray>("httpProxy");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("proxy"); // "host:port", "user:password@host:port", or empty for none
    QTest::addColumn<QByteArray>("httpsProxy");

    const QString page = QStringLiteral("http://mp3.baidu.com/m?word=x&pn=0");
    QTest::newRow("plain") << QByteArray("http://127.0.0.1:8080") << QByteArray() << page << "127.0.0.1:8080"
                           << QByteArray();
    QTest::newRow("no scheme") << QByteArray("127.0.0.1:8080") << QByteArray() << page << "127.0.0.1:8080"
                               << QByteArray();
    QTest::newRow("no port") << QByteArray("http://proxy.example") << QByteArray() << page
                             << "proxy.example:1080" << QByteArray();
    QTest::newRow("with user") << QByteArray("http://me:secret@proxy.example:3128/") << QByteArray() << page
                               << "me:secret@proxy.example:3128" << QByteArray();
    QTest::newRow("none set") << QByteArray() << QByteArray() << page << "" << QByteArray();
    QTest::newRow("not an http proxy")
        << QByteArray("socks5://127.0.0.1:1080") << QByteArray() << page << "" << QByteArray();
    QTest::newRow("host in no_proxy") << QByteArray("http://127.0.0.1:8080")
                                      << QByteArray("localhost, mp3.baidu.com") << page << "" << QByteArray();
    QTest::newRow("domain in no_proxy")
        << QByteArray("http://127.0.0.1:8080") << QByteArray(".baidu.com") << page << "" << QByteArray();
    QTest::newRow("suffix that is no domain") << QByteArray("http://127.0.0.1:8080") << QByteArray("du.com")
                                              << page << "127.0.0.1:8080" << QByteArray();
    QTest::newRow("star") << QByteArray("http://127.0.0.1:8080") << QByteArray("*") << page << ""
                          << QByteArray();
    QTest::newRow("other host listed")
        << QByteArray("http://127.0.0.1:8080") << QByteArray("list.mp3.baidu.com") << page << "127.0.0.1:8080"
        << QByteArray();
    // http_proxy is for plain HTTP only; https_proxy for HTTPS.
    QTest::newRow("https address") << QByteArray("http://127.0.0.1:8080") << QByteArray()
                                   << "https://mp3.baidu.com/"
                                   << "" << QByteArray();
    QTest::newRow("https address, https_proxy")
        << QByteArray("http://127.0.0.1:8080") << QByteArray() << "https://archive.org/download/a/b.mp3"
        << "proxy.example:3128" << QByteArray("http://proxy.example:3128");
}

void TestCliProxy::proxyForAddress()
{
    QFETCH(QByteArray, httpProxy);
    QFETCH(QByteArray, noProxy);
    QFETCH(QString, address);
    QFETCH(QString, proxy);
    QFETCH(QByteArray, httpsProxy);
    EnvironmentProxyFactory factory(httpProxy, noProxy, httpsProxy);
    const QList<QNetworkProxy> proxies = factory.queryProxy(QNetworkProxyQuery(QUrl(address)));
    QCOMPARE(proxies.size(), 1);
    const QNetworkProxy& chosen = proxies.constFirst();
    if (proxy.isEmpty()) {
        QCOMPARE(chosen.type(), QNetworkProxy::NoProxy);
        return;
    }
    QCOMPARE(chosen.type(), QNetworkProxy::HttpProxy);
    const QString user =
        chosen.user().isEmpty() ? QString() : chosen.user() + u':' + chosen.password() + u'@';
    QCOMPARE(user + chosen.hostName() + u':' + QString::number(chosen.port()), proxy);
}

QTEST_GUILESS_MAIN(TestCliProxy)
#include "tst_cliproxy.moc"
