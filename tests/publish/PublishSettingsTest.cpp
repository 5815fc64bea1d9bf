// The publishing settings: the broker URL, the checks the dialog and the command line make,
// and what the per-user store keeps.

#include "publish/PublishSettings.h"
#include "resources/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quvo;

namespace {

struct UrlCase {
    const char* url;
    bool tls;
    const char* host;
    int port;
    const char* user;
    const char* password;
};

class GoodUrl : public ::testing::TestWithParam<UrlCase> {};

const UrlCase goodUrls[] = {
    {"mqtt://broker.lab", false, "broker.lab", 1883, "", ""},
    {"mqtts://broker.lab", true, "broker.lab", 8883, "", ""},
    {"mqtt://10.0.0.7:1884", false, "10.0.0.7", 1884, "", ""},
    {"  mqtt://broker.lab:1  ", false, "broker.lab", 1, "", ""},
    {"MQTT://Broker.Lab:65535", false, "broker.lab", 65535, "", ""},
    {"mqtt://[::1]:1883", false, "::1", 1883, "", ""},
    {"mqtt://broker.lab/", false, "broker.lab", 1883, "", ""},
    {"mqtts://alice@broker.lab:8884", true, "broker.lab", 8884, "alice", ""},
    {"mqtt://alice:s%40cret@broker.lab", false, "broker.lab", 1883, "alice", "s@cret"},
};

struct BadUrlCase {
    const char* url;
    const char* why; // part of the message
};

class BadUrl : public ::testing::TestWithParam<BadUrlCase> {};

const BadUrlCase badUrls[] = {
    {"", "No broker is given"},
    {"broker.lab:1883", "does not begin with mqtt:// or mqtts://"},
    {"http://broker.lab", "\"http://\" is not mqtt:// or mqtts://"},
    {"tcp://broker.lab:1883", "\"tcp://\" is not mqtt:// or mqtts://"},
    {"mqtt://", "names no host"},
    {"mqtt://broker.lab:0", "the port must be from 1 to 65535"},
    {"mqtt://broker.lab:65536", "is not a broker URL"},
    {"mqtt://broker.lab:port", "is not a broker URL"},
    {"mqtt://broker.lab/meters", "has no path"},
    {"mqtt://broker.lab?x=1", "no \"?\" or \"#\" part"},
};

} // namespace

TEST_P(GoodUrl, Reads)
{
    const UrlCase c = GetParam();
    QString error;
    const std::optional<BrokerAddress> address = parseBrokerUrl(QString::fromUtf8(c.url), &error);
    ASSERT_TRUE(address.has_value()) << error.toStdString();
    EXPECT_EQ(address->tls, c.tls);
    EXPECT_EQ(address->host, QString::fromUtf8(c.host));
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->userName, QString::fromUtf8(c.user));
    EXPECT_EQ(address->password, QString::fromUtf8(c.password));
}

INSTANTIATE_TEST_SUITE_P(Urls, GoodUrl, ::testing::ValuesIn(goodUrls));

TEST_P(BadUrl, IsRefusedWithItsReasonAndAnExample)
{
    const BadUrlCase c = GetParam();
    QString error;
    EXPECT_FALSE(parseBrokerUrl(QString::fromUtf8(c.url), &error).has_value());
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("mqtt://host:1883 or mqtts://host:8883"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Urls, BadUrl, ::testing::ValuesIn(badUrls));

TEST(BrokerUrl, TextOfAnAddressLeavesOutTheUserAndBracketsIPv6)
{
    EXPECT_EQ(brokerUrlText({false, QStringLiteral("lab"), 1883, QStringLiteral("alice"), QStringLiteral("pw")}),
              QStringLiteral("mqtt://lab:1883"));
    EXPECT_EQ(brokerUrlText({true, QStringLiteral("::1"), 8883, {}, {}}), QStringLiteral("mqtts://[::1]:8883"));
}

TEST(TopicPrefix, DefaultIsQuvolinkAndTheHostName)
{
    EXPECT_EQ(defaultTopicPrefix(), QStringLiteral("quvolink/") + QSysInfo::machineHostName());
    PublishSettings settings;
    EXPECT_EQ(topicPrefixOf(settings), defaultTopicPrefix());
    settings.topicPrefix = QStringLiteral("  lab/bench 1 ");
    EXPECT_EQ(topicPrefixOf(settings), QStringLiteral("lab/bench 1"));
}

TEST(TopicPrefix, WildcardsEmptyLevelsAndLengthAreRefused)
{
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab/bench1")).isEmpty());
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab")).isEmpty());
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab/+")).contains(QStringLiteral("subscribing only")));
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab/#")).contains(QStringLiteral("subscribing only")));
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("/lab")).contains(QStringLiteral("empty level")));
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab/")).contains(QStringLiteral("empty level")));
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("lab//b")).contains(QStringLiteral("empty level")));
    EXPECT_TRUE(topicPrefixProblem(QStringLiteral("a") + QChar(0)).contains(QStringLiteral("NUL")));
    EXPECT_TRUE(topicPrefixProblem(QString(201, QLatin1Char('x'))).contains(QStringLiteral("200")));
    EXPECT_TRUE(topicPrefixProblem(QString(200, QLatin1Char('x'))).isEmpty());
}

TEST(PublishSettingsCheck, SettingsThatAreOffAreNotChecked)
{
    PublishSettings settings;
    settings.url = QStringLiteral("nonsense");
    EXPECT_FALSE(checkPublishSettings(settings).has_value());
    settings.enabled = true;
    ASSERT_TRUE(checkPublishSettings(settings).has_value());
    EXPECT_EQ(checkPublishSettings(settings)->field, PublishField::Url);
}

TEST(PublishSettingsCheck, EachProblemNamesItsField)
{
    QTemporaryDir dir;
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    QFile file(caFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-----BEGIN CERTIFICATE-----\n");
    file.close();

    PublishSettings settings;
    settings.enabled = true;
    settings.url = QStringLiteral("mqtt://lab");
    EXPECT_FALSE(checkPublishSettings(settings).has_value());

    settings.caFile = caFile;
    auto problem = checkPublishSettings(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, PublishField::CaFile);
    EXPECT_EQ(problem->message, QStringLiteral("A CA file is used with mqtts:// only; mqtt://lab is a plain mqtt:// broker."));

    settings.url = QStringLiteral("mqtts://lab");
    EXPECT_FALSE(checkPublishSettings(settings).has_value());
    settings.caFile = dir.filePath(QStringLiteral("missing.pem"));
    problem = checkPublishSettings(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, PublishField::CaFile);
    EXPECT_EQ(problem->message, QStringLiteral("The CA file %1 does not exist.").arg(settings.caFile));
    settings.caFile = dir.path();
    problem = checkPublishSettings(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->message, QStringLiteral("The CA file %1 cannot be read.").arg(dir.path()));
    settings.caFile.clear();

    settings.password = QStringLiteral("secret");
    problem = checkPublishSettings(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, PublishField::UserName);
    settings.url = QStringLiteral("mqtts://alice@lab"); // the user name may be in the URL
    EXPECT_FALSE(checkPublishSettings(settings).has_value());
    settings.url = QStringLiteral("mqtts://lab");
    settings.userName = QStringLiteral("alice");
    EXPECT_FALSE(checkPublishSettings(settings).has_value());

    settings.topicPrefix = QStringLiteral("lab/#");
    problem = checkPublishSettings(settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->field, PublishField::TopicPrefix);
}

class PublishSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { setSettingsStoreFolder(store.path()); }
    void TearDown() override { setSettingsStoreFolder(QString()); }
    QTemporaryDir store;
};

TEST_F(PublishSettingsStoreTest, NothingKeptMeansPublishingOff)
{
    const PublishSettings settings = readPublishSettings();
    EXPECT_EQ(settings, PublishSettings{});
    EXPECT_FALSE(settings.enabled);
}

TEST_F(PublishSettingsStoreTest, KeptInTheSectionPublishingAndReadBack)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.url = QStringLiteral(" mqtts://lab:8884 ");
    settings.caFile = QStringLiteral("/etc/lab/ca.pem");
    settings.userName = QStringLiteral("alice");
    settings.password = QStringLiteral(" pass word ");
    settings.topicPrefix = QStringLiteral("lab/bench1");
    QString error;
    ASSERT_TRUE(writePublishSettings(settings, &error)) << error.toStdString();

    PublishSettings expected = settings;
    expected.url = QStringLiteral("mqtts://lab:8884"); // blanks around it go; the password keeps its own
    EXPECT_EQ(readPublishSettings(), expected);

    const QString file = settingsStoreFile();
    EXPECT_TRUE(file.startsWith(store.path())) << file.toStdString();
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Publishing/Enabled")).toString(), QStringLiteral("1"));
    EXPECT_EQ(raw.value(QStringLiteral("Publishing/Url")).toString(), QStringLiteral("mqtts://lab:8884"));
    EXPECT_EQ(raw.value(QStringLiteral("Publishing/Password")).toString(), QStringLiteral(" pass word "));

    settings.enabled = false;
    settings.password.clear();
    ASSERT_TRUE(writePublishSettings(settings));
    EXPECT_FALSE(readPublishSettings().enabled);
    EXPECT_TRUE(readPublishSettings().password.isEmpty());
    QSettings again(file, QSettings::IniFormat);
    EXPECT_FALSE(again.contains(QStringLiteral("Publishing/Password")));
}

TEST_F(PublishSettingsStoreTest, TheFileWithThePasswordIsReadableByItsOwnerOnly)
{
    // Other settings were kept there before, as the window does with its placement.
    openSettingsSection(QStringLiteral("Settings"))->setValue(QStringLiteral("MainLeft"), QStringLiteral("1000"));
    PublishSettings settings;
    settings.enabled = true;
    settings.url = QStringLiteral("mqtt://lab");
    settings.userName = QStringLiteral("alice");
    settings.password = QStringLiteral("secret");
    ASSERT_TRUE(writePublishSettings(settings));
    const QFile::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString file = settingsStoreFile();
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);

    // The window writes its placement when it closes: the file stays private.
    openSettingsSection(QStringLiteral("Settings"))->setValue(QStringLiteral("MainLeft"), QStringLiteral("2000"));
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
    EXPECT_EQ(readPublishSettings().password, QStringLiteral("secret"));
}
