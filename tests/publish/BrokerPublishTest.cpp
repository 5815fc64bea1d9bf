// Publishing against a real broker that each test starts for itself on 127.0.0.1: every
// message arrives in order, the retained state and status, a full queue while the broker is
// away, refusals and unknown hosts with their messages, and a recording in real time that
// loses nothing while the broker is stopped and started again.

#include "BrokerSupport.h"

#include "acquisition/HeadlessHost.h"
#include "acquisition/Realtime.h"
#include "document/DataDocument.h"
#include "link/Comm.h"
#include "publish/Publishing.h"
#include "publish/ReadingMessage.h"
#include "resources/Constant.h"
#include "resources/ProgramState.h"
#include "support/TestHelpers.h"

#include "metersim/MeterSimulator.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quvo;
using namespace quvo::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

PublishSettings settingsFor(const QString& url, const QString& prefix)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.url = url;
    settings.topicPrefix = prefix;
    return settings;
}

TakenReading numberedReading(int row)
{
    TakenReading r;
    r.kind = ReadingKind::Realtime;
    r.time = QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)).addSecs(row);
    r.timeText = r.time.toString(QStringLiteral("HH:mm:ss"));
    r.row = row;
    r.text = QStringLiteral("%1.000").arg(row);
    r.number = r.text;
    r.unit = QStringLiteral("VDC");
    return r;
}

class BrokerPublishTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    void startBroker()
    {
        QString error;
        ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    }

    // Publishing to this test's broker under `prefix`, once the broker accepted it.
    void connectPublishing(Publishing& publishing, const QString& prefix)
    {
        QString error;
        ASSERT_TRUE(publishing.apply(settingsFor(broker.url(), prefix), &error)) << error.toStdString();
        ASSERT_EQ(publishing.waitForBroker(10s), QString());
    }

    TestBroker broker;
};

} // namespace

TEST_F(BrokerPublishTest, EveryReadingArrivesInOrderWithTheStateAndTheStatus)
{
    startBroker();
    TestSubscriber subscriber(broker.port(), QStringLiteral("bench/#"));
    QString error;
    ASSERT_TRUE(subscriber.connect(&error)) << error.toStdString();

    Publishing publishing;
    ASSERT_TRUE(publishing.apply(settingsFor(broker.url(), QStringLiteral("bench")), &error)) << error.toStdString();
    ASSERT_EQ(publishing.waitForBroker(10s), QString());
    EXPECT_EQ(publishing.publisher().state(), BrokerState::Connected);
    EXPECT_EQ(publishing.statusText(), QStringLiteral("Publishing: connected to %1").arg(broker.url()));

    publishing.activityChanged(MeterActivity::Recording);
    QList<QByteArray> sent;
    for (int row = 1; row <= 200; ++row) {
        publishing.readingTaken(numberedReading(row));
        sent.append(readingPayload(numberedReading(row)));
    }
    ASSERT_TRUE(subscriber.waitForCount(QStringLiteral("bench/reading"), 200));
    EXPECT_EQ(subscriber.payloads(QStringLiteral("bench/reading")), sent);
    EXPECT_TRUE(subscriber.waitForLast(QStringLiteral("bench/state"), "recording"));
    EXPECT_EQ(subscriber.last(QStringLiteral("bench/status")), QByteArray("online"));

    // The state and the status are kept by the broker for whoever subscribes later; readings
    // are not.
    TestSubscriber later(broker.port(), QStringLiteral("bench/+"));
    ASSERT_TRUE(later.connect(&error)) << error.toStdString();
    ASSERT_TRUE(later.waitFor([](const QList<TestSubscriber::Message>& m) { return m.size() >= 2; }));
    for (const TestSubscriber::Message& m : later.messages()) {
        EXPECT_TRUE(m.retained) << m.topic.toStdString();
        EXPECT_NE(m.topic, QStringLiteral("bench/reading"));
    }
    EXPECT_EQ(later.last(QStringLiteral("bench/state")), QByteArray("recording"));
    EXPECT_EQ(later.last(QStringLiteral("bench/status")), QByteArray("online"));

    // The end: idle, then "offline" said by the program itself.
    publishing.activityChanged(MeterActivity::Idle);
    publishing.stop();
    EXPECT_TRUE(subscriber.waitForLast(QStringLiteral("bench/status"), "offline"));
    EXPECT_EQ(subscriber.last(QStringLiteral("bench/state")), QByteArray("idle"));
    EXPECT_EQ(publishing.statusText(), QString());
}

TEST_F(BrokerPublishTest, WithLimitsAJudgedReadingCarriesItsJudgement)
{
    startBroker();
    TestSubscriber subscriber(broker.port(), QStringLiteral("judged/reading"));
    QString error;
    ASSERT_TRUE(subscriber.connect(&error)) << error.toStdString();
    Publishing publishing;
    connectPublishing(publishing, QStringLiteral("judged"));
    Limits limits;
    limits.upper = 3;
    limits.lower = 2;
    limits.unit = QStringLiteral("VDC");
    publishing.setLimits(limits);

    TakenReading error4 = numberedReading(4);
    error4.text = error4.value = QStringLiteral("ERROR");
    error4.number.clear();
    error4.unit.clear();
    TakenReading ohms = numberedReading(5);
    ohms.unit = QStringLiteral("OHM");
    const TakenReading readings[] = {numberedReading(1), numberedReading(2), numberedReading(3), error4, ohms};
    for (TakenReading r : readings) {
        if (r.value.isEmpty())
            r.value = r.text;
        publishing.readingTaken(r);
    }
    ASSERT_TRUE(subscriber.waitForCount(QStringLiteral("judged/reading"), 5));
    QStringList judgements;
    for (const QByteArray& payload : subscriber.payloads(QStringLiteral("judged/reading"))) {
        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        judgements << (object.contains(QStringLiteral("judgement")) ? object.value(QStringLiteral("judgement")).toString()
                                                                    : QStringLiteral("(none)"));
    }
    EXPECT_EQ(judgements, (QStringList{QStringLiteral("LO"), QStringLiteral("PASS"), QStringLiteral("PASS"),
                                       QStringLiteral("(none)"), QStringLiteral("(none)")}));
}

TEST_F(BrokerPublishTest, WhileTheBrokerIsAwayTheOldestReadingsAreDroppedAndTheRestFollowInOrder)
{
    broker.keepSessions();
    startBroker();
    // A session the broker keeps across its restart: what arrives while this subscriber is
    // away waits for it.
    TestSubscriber subscriber(broker.port(), QStringLiteral("away/#"), QStringLiteral("away-subscriber"));
    QString error;
    ASSERT_TRUE(subscriber.connect(&error)) << error.toStdString();

    Publishing publishing;
    publishing.setTuning(5, 1);
    ASSERT_TRUE(publishing.apply(settingsFor(broker.url(), QStringLiteral("away")), &error)) << error.toStdString();
    ASSERT_EQ(publishing.waitForBroker(10s), QString());
    ASSERT_TRUE(subscriber.waitForLast(QStringLiteral("away/state"), "idle"));

    broker.stop();
    ASSERT_TRUE(waitFor([&] { return publishing.publisher().state() == BrokerState::Reconnecting; }, 10s));
    for (int row = 1; row <= 12; ++row)
        publishing.readingTaken(numberedReading(row));
    // Room for five: readings 1 to 7 were dropped, and the status bar says so.
    EXPECT_EQ(publishing.publisher().dropped(), 7u);
    EXPECT_TRUE(publishing.statusText().endsWith(QStringLiteral("; 7 messages dropped")))
        << publishing.statusText().toStdString();
    EXPECT_TRUE(publishing.statusText().contains(QStringLiteral("trying again"))) << publishing.statusText().toStdString();

    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return publishing.publisher().state() == BrokerState::Connected; }, 20s))
        << publishing.statusText().toStdString();
    ASSERT_TRUE(subscriber.waitForCount(QStringLiteral("away/reading"), 5, 20s));
    EXPECT_EQ(rowsOf(subscriber.payloads(QStringLiteral("away/reading"))), (QList<int>{8, 9, 10, 11, 12}));
    EXPECT_TRUE(waitFor([&] { return publishing.publisher().waiting() == 0; }, 10s));
}

TEST_F(BrokerPublishTest, AWrongPasswordIsRefusedWithAClearMessage)
{
    QString error;
    ASSERT_TRUE(broker.requirePassword(QStringLiteral("alice"), QStringLiteral("secret"), &error)) << error.toStdString();
    startBroker();
    PublishSettings settings = settingsFor(broker.url(), QStringLiteral("lab"));
    settings.userName = QStringLiteral("alice");
    settings.password = QStringLiteral("wrong");
    const QString refused = QStringLiteral("Cannot publish to %1: the broker refused the connection: the user name or "
                                           "password is wrong or missing (not authorised).")
                                .arg(broker.url());
    EXPECT_EQ(tryBroker(settings, 10s), refused);
    settings.password = QStringLiteral("secret");
    EXPECT_EQ(tryBroker(settings, 10s), QString());
    settings.userName.clear();
    settings.password.clear();
    EXPECT_EQ(tryBroker(settings, 10s), refused);
    // The user name and password may come in the URL as well.
    settings.url = QStringLiteral("mqtt://alice:secret@127.0.0.1:%1").arg(broker.port());
    EXPECT_EQ(tryBroker(settings, 10s), QString());

    // Publishing with a refused password says so in the status bar and does not go on trying.
    settings = settingsFor(broker.url(), QStringLiteral("lab"));
    settings.userName = QStringLiteral("alice");
    settings.password = QStringLiteral("wrong");
    Publishing publishing;
    ASSERT_TRUE(publishing.apply(settings, &error)) << error.toStdString();
    EXPECT_EQ(publishing.waitForBroker(10s), refused);
    EXPECT_EQ(publishing.publisher().state(), BrokerState::Refused);
    EXPECT_TRUE(publishing.statusText().startsWith(QStringLiteral("Publishing: the broker refused the connection")))
        << publishing.statusText().toStdString();
}

TEST(BrokerAbsent, AnUnknownHostOrAPortWhereNobodyListensIsSaid)
{
    PublishSettings settings = settingsFor(QStringLiteral("mqtt://nosuchhost.invalid"), QStringLiteral("lab"));
    EXPECT_EQ(tryBroker(settings, 10s),
              QStringLiteral("Cannot publish to mqtt://nosuchhost.invalid:1883: the broker's host is not known."));
    const int port = freeLocalPort();
    settings.url = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);
    EXPECT_EQ(tryBroker(settings, 10s),
              QStringLiteral("Cannot publish to mqtt://127.0.0.1:%1: connection refused.").arg(port));
    settings.url = QStringLiteral("mqtt//lab");
    EXPECT_TRUE(tryBroker(settings, 10s).contains(QStringLiteral("is not a broker URL")));
}

TEST(BrokerAbsent, PublishingKeepsTryingAndConnectsOnceTheBrokerIsThere)
{
    TestBroker broker;
    broker.keepSessions();
    QString error;
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    // A subscriber whose session the broker keeps while it is away.
    TestSubscriber subscriber(broker.port(), QStringLiteral("late/#"), QStringLiteral("late-subscriber"));
    ASSERT_TRUE(subscriber.connect(&error)) << error.toStdString();
    broker.stop(); // nothing listens there now
    Publishing publishing;
    publishing.setTuning(100, 1);
    ASSERT_TRUE(publishing.apply(settingsFor(broker.url(), QStringLiteral("late")), &error)) << error.toStdString();
    EXPECT_EQ(publishing.waitForBroker(10s),
              QStringLiteral("Cannot publish to %1: connection refused.").arg(broker.url()));
    EXPECT_EQ(publishing.publisher().state(), BrokerState::Reconnecting);
    for (int row = 1; row <= 3; ++row)
        publishing.readingTaken(numberedReading(row));

    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return publishing.publisher().state() == BrokerState::Connected; }, 20s))
        << publishing.statusText().toStdString();
    ASSERT_TRUE(waitFor([&] { return publishing.publisher().waiting() == 0; }, 10s));
    ASSERT_TRUE(subscriber.waitForCount(QStringLiteral("late/reading"), 3));
    EXPECT_EQ(rowsOf(subscriber.payloads(QStringLiteral("late/reading"))), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(subscriber.waitForLast(QStringLiteral("late/status"), "online"));
}

// --- A recording in real time -------------------------------------------------------------------

TEST_F(BrokerPublishTest, ARecordingLosesNothingWhenTheBrokerStopsAndComesBack)
{
    broker.keepSessions();
    startBroker();
    TestSubscriber subscriber(broker.port(), QStringLiteral("rec/#"), QStringLiteral("recording-subscriber"));
    QString error;
    ASSERT_TRUE(subscriber.connect(&error)) << error.toStdString();

    sim::SimulatorThread simulator{sim::SimulatorOptions{}};
    ASSERT_TRUE(simulator.start(&error)) << error.toStdString();
    HeadlessHost host;
    Comm comm{&host.prompter()};
    comm.setCommPort(simulator.devicePath());
    Realtime realtime{comm, host};
    Publishing publishing;
    publishing.setTuning(PublisherOptions::DefaultQueueCapacity, 1);
    ASSERT_TRUE(publishing.apply(settingsFor(broker.url(), QStringLiteral("rec")), &error)) << error.toStdString();
    ASSERT_EQ(publishing.waitForBroker(10s), QString());
    host.setReadingObserver(&publishing);

    DataDocument* document = host.newDocument(DataKinds::Realtime);
    document->SetInterval(QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("01"));
    document->SetPeriod(false, QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("09"));
    realtime.mnuRealtimeStart();
    ASSERT_EQ(programState().CommState, CommStates::Realtime);

    ASSERT_TRUE(waitFor([&] { return document->GetDatacount() >= 3; }, 15s));
    broker.stop();
    ASSERT_TRUE(waitFor([&] { return document->GetDatacount() >= 5; }, 15s));
    EXPECT_NE(publishing.publisher().state(), BrokerState::Connected);
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    ASSERT_TRUE(waitFor([] { return programState().CommState == CommStates::Idle; }, 30s));
    host.setReadingObserver(nullptr);

    // The recording went its way: every second a reading, the period to its end.
    EXPECT_EQ(realtime.lastEnd(), RealtimeEnd::PeriodOver);
    ASSERT_EQ(document->GetDatacount(), 10);
    for (int row = 1; row <= 10; ++row)
        EXPECT_TRUE(DataDocument::IsReadingValue(document->TextMatrix(row, 2))) << row;

    // Publishing came back, and every row arrived once at least, in order, as the table shows it.
    ASSERT_TRUE(waitFor([&] { return publishing.publisher().state() == BrokerState::Connected; }, 20s))
        << publishing.statusText().toStdString();
    const auto rowsArrived = [&] {
        QList<int> rows;
        for (const int row : rowsOf(subscriber.payloads(QStringLiteral("rec/reading")))) {
            if (!rows.contains(row))
                rows.append(row); // QoS 1: a message may come twice
        }
        return rows;
    };
    ASSERT_TRUE(waitFor([&] { return rowsArrived().size() >= 10; }, 20s)) << rowsArrived().size();
    EXPECT_EQ(rowsArrived(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (const QByteArray& payload : subscriber.payloads(QStringLiteral("rec/reading"))) {
        const QJsonObject reading = jsonOf(payload);
        const int row = reading.value(QStringLiteral("row")).toInt();
        EXPECT_EQ(reading.value(QStringLiteral("kind")).toString(), QStringLiteral("realtime"));
        EXPECT_EQ(reading.value(QStringLiteral("label")).toString(), document->TextMatrix(row, 1)) << row;
        EXPECT_EQ(reading.value(QStringLiteral("text")).toString(), document->TextMatrix(row, 2)) << row;
        EXPECT_DOUBLE_EQ(reading.value(QStringLiteral("value")).toDouble(), document->TextMatrix(row, 2).toDouble()) << row;
        EXPECT_EQ(reading.value(QStringLiteral("unit")).toString(), QStringLiteral("VDC"));
    }
    EXPECT_TRUE(subscriber.waitForLast(QStringLiteral("rec/state"), "idle"));
    EXPECT_EQ(publishing.publisher().dropped(), 0u);
    comm.closePort();
}

// --- TLS --------------------------------------------------------------------------------------------

TEST(BrokerTls, MqttsWithItsCaFileConnectsAndAnUntrustedCertificateIsSaid)
{
    TestBroker broker;
    QString error;
    ASSERT_TRUE(broker.useTls(&error)) << error.toStdString();
    ASSERT_TRUE(broker.makeOtherCa(&error)) << error.toStdString();
    ASSERT_TRUE(broker.start(&error)) << error.toStdString() << broker.log().toStdString();
    ASSERT_TRUE(broker.url().startsWith(QStringLiteral("mqtts://")));

    PublishSettings settings = settingsFor(broker.url(), QStringLiteral("tls"));
    settings.caFile = broker.caFile();
    EXPECT_EQ(tryBroker(settings, 10s), QString());

    // Signed by a CA the settings do not trust: said, and not tried again.
    settings.caFile = broker.otherCaFile();
    const QString untrusted = QStringLiteral("Cannot publish to %1: the TLS connection failed (certificate verify "
                                             "failed): check the CA file, the host name in the broker's certificate, "
                                             "and that the broker speaks TLS on this port.")
                                  .arg(broker.url());
    EXPECT_EQ(tryBroker(settings, 10s), untrusted);
    Publishing publishing;
    ASSERT_TRUE(publishing.apply(settings, &error)) << error.toStdString();
    EXPECT_EQ(publishing.waitForBroker(10s), untrusted);
    EXPECT_EQ(publishing.publisher().state(), BrokerState::Failed);
    EXPECT_TRUE(publishing.statusText().startsWith(QStringLiteral("Publishing stopped: the TLS connection failed")))
        << publishing.statusText().toStdString();

    // Without a CA file the system's certificates are trusted, and this broker's is not
    // signed by any of them.
    settings.caFile.clear();
    EXPECT_EQ(tryBroker(settings, 10s), untrusted);
    // A plain mqtt:// client at the TLS port gets no MQTT answer: the broker hangs up.
    settings.url = QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port());
    EXPECT_EQ(tryBroker(settings, 10s),
              QStringLiteral("Cannot publish to mqtt://127.0.0.1:%1: the connection was lost.").arg(broker.port()));
}
