// Interfaces, the attribute table, board queries, statuses and their texts, the test hooks of calls and the
// board table's settings file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "tests/libraries/tavo/driver_fixture.h"

namespace {

TEST_F(DriverTest, ListsItsBoardsAndOpensThemByNameAndPort) {
    char name[256];
    for (uint32_t i = 0; i < std::size(kBoards); ++i) {
        ASSERT_EQ(imgInterfaceQueryNames(i, name), 0);
        EXPECT_STREQ(name, kBoards[i]);
    }
    EXPECT_EQ(imgInterfaceQueryNames(static_cast<uint32_t>(std::size(kBoards)), name), IMG_ERR_NOIF);
    EXPECT_EQ(TakeError(), IMG_ERR_NOIF);

    TavoInterfaceId id = 0;
    EXPECT_EQ(imgInterfaceOpen("", &id), IMG_ERR_NOIF);
    EXPECT_EQ(imgInterfaceOpen("img9", &id), IMG_ERR_NOIF);
    EXPECT_EQ(imgInterfaceOpen("img3::2", &id), IMG_ERR_NOIF);  // two ports: 0 and 1
    EXPECT_EQ(imgInterfaceOpen("img0::1", &id), IMG_ERR_NOIF);
    EXPECT_EQ(id, 0u);
    TakeError();

    TavoInterfaceId second = 0;
    ASSERT_EQ(imgInterfaceOpen("img3::1", &second), 0);
    uint32_t port = 9, ports = 0;
    EXPECT_EQ(imgGetAttribute(second, kTavoAttrPort, &port), 0);
    EXPECT_EQ(imgGetAttribute(second, kTavoAttrPortCount, &ports), 0);
    EXPECT_EQ(port, 1u);
    EXPECT_EQ(ports, 2u);
    EXPECT_EQ(imgClose(second, 0), 0);
    EXPECT_EQ(imgClose(second, 0), IMG_ERR_BADID);
    TakeError();
}

TEST_F(DriverTest, SeveralOpensOfOneBoardKeepTheirOwnSettingsAndAResetTouchesOnlyItsOwn) {
    Board owner("img0");
    TavoInterfaceId refused = 0;
    ASSERT_EQ(imgInterfaceOpen("img0", &refused), 0);
    owner.Set(kTavoAttrFrameTimeout, 250);
    ASSERT_EQ(imgSetAttribute(refused, kTavoAttrFrameTimeout, 300), 0);
    EXPECT_EQ(imgInterfaceReset(refused), 0);
    uint32_t timeout = 0;
    EXPECT_EQ(imgGetAttribute(refused, kTavoAttrFrameTimeout, &timeout), 0);
    EXPECT_EQ(timeout, 1000u);  // the default again
    EXPECT_EQ(owner.Get(kTavoAttrFrameTimeout), 250u);
    EXPECT_EQ(imgClose(refused, 0), 0);
    EXPECT_EQ(owner.Get(kTavoAttrFrameTimeout), 250u);
    uint32_t handles = 0;
    EXPECT_EQ(hvtavouSimGetLiveHandles(&handles), 0);
    EXPECT_GE(handles, 2u);
}

TEST_F(DriverTest, ClosingAnInterfaceClosesItsSessions) {
    uint32_t before = 0, after = 0;
    hvtavouSimGetLiveHandles(&before);
    TavoInterfaceId id = 0;
    TavoSessionId a = 0, b = 0;
    ASSERT_EQ(imgInterfaceOpen("img1", &id), 0);
    ASSERT_EQ(imgSessionOpen(id, &a), 0);
    ASSERT_EQ(imgSessionOpen(id, &b), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(imgClose(id, 0), 0);
    hvtavouSimGetLiveHandles(&after);
    EXPECT_EQ(after, before);
    uint32_t value = 0;
    EXPECT_EQ(imgGetAttribute(a, kTavoAttrFrameCount, &value), IMG_ERR_BADID);
    TakeError();
}

TEST_F(DriverTest, AttributesAnswerOnInterfaceAndSessionWithTheirTypesRangesAndBoards) {
    Board mono("img0");
    // Integers by value, doubles by address, on the session and on its interface.
    mono.Set(kTavoAttrChannel, 2);
    EXPECT_EQ(mono.Get(kTavoAttrChannel), 2u);
    uint32_t onInterface = 9;
    EXPECT_EQ(imgGetAttribute(mono.interfaceId, kTavoAttrChannel, &onInterface), 0);
    EXPECT_EQ(onInterface, 0u);  // a session's settings are its own
    mono.SetDouble(kTavoAttrWhiteReference, 0.5);
    double white = 0;
    EXPECT_EQ(imgGetAttribute(mono.session, kTavoAttrWhiteReference, &white), 0);
    EXPECT_EQ(white, 0.5);
    EXPECT_EQ(mono.Get(kTavoAttrWindowWidth), 640u);
    EXPECT_EQ(mono.Get(kTavoAttrWindowHeight), 480u);
    EXPECT_EQ(mono.Get(kTavoAttrBitsPerPixel), 8u);
    EXPECT_EQ(mono.Get(kTavoAttrImageRep), static_cast<uint32_t>(kTavoRepNone));
    EXPECT_EQ(mono.Get(kTavoAttrBoardType), 0x1410u);
    EXPECT_EQ(mono.Get(kTavoAttrLastValidBuffer), 0xFFFFFFFFu);
    mono.Set(kTavoAttrFrameField, kTavoFieldMode);
    EXPECT_EQ(mono.Get(kTavoAttrWindowHeight), 240u);

    struct Refusal {
        const char* board;
        uint32_t attribute;
        uint32_t value;
        int32_t status;
    };
    const Refusal refusals[] = {
        {"img0", 0x3FF60999, 0, IMG_ERR_BADATTR},
        {"img0", kTavoAttrFrameCount, 1, IMG_ERR_READONLY},
        {"img0", kTavoAttrHorizontalScale, 3, IMG_ERR_BADVAL},
        {"img0", kTavoAttrImageRep, 13, IMG_ERR_BADVAL},
        {"img0", kTavoAttrSnapColorMode, kTavoSnapColorComposite, IMG_ERR_BADVAL},
        {"img0", kTavoAttrVariableHeight, 1, IMG_ERR_BOARDATTR},
        {"img0", kTavoAttrGain, 1, IMG_ERR_BOARDATTR},
        {"img0", kTavoAttrEncoderDivideFactor, 0, IMG_ERR_BADVAL},
        {"img3", kTavoAttrFrameField, kTavoFieldMode, IMG_ERR_FIELD},
        {"img3", kTavoAttrNtscSetupEnable, 1, IMG_ERR_BOARDATTR},
        {"img4", kTavoAttrEncoderDivideFactor, 2, IMG_ERR_DEVICEATTR},
        {"img4", kTavoAttrExternalFilter, 0, IMG_ERR_DEVICEATTR},
        {"img4", kTavoAttrCaptureStopBuffers, 1, IMG_ERR_DEVICEATTR},
    };
    for (const Refusal& refusal : refusals) {
        Board board(refusal.board);
        EXPECT_EQ(imgSetAttribute(board.session, refusal.attribute, refusal.value), refusal.status)
            << refusal.board << " " << std::hex << refusal.attribute;
        EXPECT_EQ(TakeError(), refusal.status);
    }
    uint32_t value = 0;
    Board old("img4");
    EXPECT_EQ(imgGetAttribute(old.session, kTavoAttrIsolatedInputs, &value), IMG_ERR_DEVICEATTR);
    EXPECT_EQ(imgGetAttribute(mono.session, kTavoAttrVariableHeight, &value), IMG_ERR_BOARDATTR);
    EXPECT_EQ(imgGetAttribute(mono.session, kTavoAttrChannel, nullptr), IMG_ERR_BADARG);
    TakeError();

    Board snap("img2");
    snap.Set(kTavoAttrSnapColorMode, kTavoSnapColorComposite);  // the one board with composite snap colour
    EXPECT_EQ(snap.Get(kTavoAttrSnapColorMode), static_cast<uint32_t>(kTavoSnapColorComposite));
}

TEST_F(DriverTest, AttributesAreWrittenAsTheHeaderSaysTheirTypeIs) {
    int checked = 0;
    for (const char* name : {"img1", "img2"}) {  // between them, every attribute
        Board board(name);
        for (uint32_t attribute = 0x3FF60000; attribute < 0x3FF60420; ++attribute) {
            uint8_t value[8];
            std::memset(value, 0xCC, sizeof value);
            if (imgGetAttribute(board.session, attribute, value) != 0) continue;
            ++checked;
            const bool wroteEight = value[4] != 0xCC || value[5] != 0xCC || value[6] != 0xCC || value[7] != 0xCC;
            EXPECT_EQ(wroteEight, TavoAttributeIsDouble(attribute) != 0) << name << " " << std::hex << attribute;
        }
    }
    EXPECT_GT(checked, 120);
    TakeError();
}

TEST_F(DriverTest, BoardsAreFoundBySerialNumberAndSerialNumbersCanBeSet) {
    Board old("img4");
    const uint32_t serial = old.Get(kTavoAttrSerialNumber);
    uint32_t pci = 0, revision = 0;
    ASSERT_EQ(imgGetBoardPCIID(serial, &pci), 0);
    EXPECT_EQ(pci >> 16, 0x5101u);
    EXPECT_EQ(pci & 0xFFFF, static_cast<uint32_t>(kTavoPciVendor));
    EXPECT_EQ(imgGetBoardRevision(serial, &revision), 0);
    char name[520];
    EXPECT_EQ(hvtavouGetBoardName(serial, name), IMG_ERR_NCAP);  // the old model does not know its name
    TakeError();

    ASSERT_EQ(hvtavouSimSetSerialNumber("img1", 0x12345678), 0);
    {
        Board colour("img1");
        EXPECT_EQ(colour.Get(kTavoAttrSerialNumber), 0x12345678u);
        ASSERT_EQ(hvtavouGetBoardName(0x12345678, name), 0);
        EXPECT_STREQ(name, "Tavo C32 Colour");
        EXPECT_EQ(imgGetBoardPCIID(0x0A5F0002, &pci), IMG_ERR_NOIF);  // its old number is gone
        TakeError();
    }
    ASSERT_EQ(hvtavouSimSetSerialNumber("img1", 0x0A5F0002), 0);
}

TEST_F(DriverTest, StatusesHaveTextsAndFailuresSetTheThreadsLastError) {
    char text[256];
    ASSERT_EQ(imgShowError(IMG_ERR_AIOP, text), 0);
    EXPECT_STREQ(text, "<IMG_ERR_AIOP> can't perform request - acquisition in progress");
    ASSERT_EQ(imgShowError(IMG_ERR_BOARDATTR, text), 0);
    EXPECT_EQ(std::strncmp(text, "<IMG_ERR_BOARDATTR> ", 20), 0);
    ASSERT_EQ(imgShowError(IMG_WRN_PENDING, text), 0);
    EXPECT_EQ(std::strncmp(text, "<IMG_WRN_PENDING> ", 18), 0);
    EXPECT_EQ(imgShowError(static_cast<int32_t>(0xBFF60130), text), IMG_ERR_BADVAL);
    EXPECT_EQ(TakeError(), IMG_ERR_BADVAL);
    EXPECT_EQ(TakeError(), 0);  // taking it clears it

    // The last error belongs to the thread that failed.
    std::thread other([] {
        TavoInterfaceId id = 0;
        imgInterfaceOpen("", &id);
    });
    other.join();
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(DriverTest, ATestCanMakeAChosenCallFailOrWarn) {
    Board board("img0");
    ASSERT_EQ(hvtavouSimFailCall("imgSetAttribute", 1, IMG_ERR_INTERNAL), 0);
    board.Set(kTavoAttrChannel, 1);  // skipped
    EXPECT_EQ(imgSetAttribute(board.session, kTavoAttrChannel, 3), IMG_ERR_INTERNAL);
    EXPECT_EQ(TakeError(), IMG_ERR_INTERNAL);
    EXPECT_EQ(board.Get(kTavoAttrChannel), 1u);  // a failed call does nothing
    board.Set(kTavoAttrChannel, 2);              // the plan was used up

    ASSERT_EQ(hvtavouSimFailCall("imgSetAttribute", 0, IMG_WRN_INJECTED), 0);
    EXPECT_EQ(imgSetAttribute(board.session, kTavoAttrChannel, 3), IMG_WRN_INJECTED);
    EXPECT_EQ(board.Get(kTavoAttrChannel), 3u);  // a warned call did its work
    EXPECT_EQ(TakeError(), 0);                   // warnings are no failures

    ASSERT_EQ(hvtavouSimFailCall("imgSetAttribute", 0, IMG_ERR_INTERNAL), 0);
    ASSERT_EQ(hvtavouSimFailCall("imgSetAttribute", 0, 0), 0);  // withdrawn
    board.Set(kTavoAttrChannel, 0);
}

std::string TempFile(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "tavo_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

TEST_F(DriverTest, ASettingsFileReplacesTheBoardTable) {
    const std::string path = TempFile("boards.ini");
    {
        std::ofstream file(path);
        file << "[Driver]\nBoards=1\n[Board0]\nName=line7\nModel=Line Seven\nDevice=0x5103\nSerialNumber=77\n"
                "BitsPerPixel=10\nWidth=320\nHeight=200\nExternalLines=2\n";
    }
    ASSERT_EQ(hvtavouSimLoadSettings(path.c_str()), 0);
    char name[256];
    ASSERT_EQ(imgInterfaceQueryNames(0, name), 0);
    EXPECT_STREQ(name, "line7");
    EXPECT_EQ(imgInterfaceQueryNames(1, name), IMG_ERR_NOIF);
    {
        Board board("line7");
        EXPECT_EQ(board.Get(kTavoAttrWindowWidth), 320u);
        EXPECT_EQ(board.Get(kTavoAttrBitsPerPixel), 10u);
        EXPECT_EQ(board.Get(kTavoAttrExternalLines), 2u);
        EXPECT_EQ(board.Get(kTavoAttrSerialNumber), 77u);
        // The table cannot change under open handles.
        EXPECT_EQ(hvtavouSimLoadSettings(nullptr), IMG_ERR_INUSE);
    }
    {
        std::ofstream file(path);
        file << "[Driver]\nBoards=0\n";  // no board at all
    }
    ASSERT_EQ(hvtavouSimLoadSettings(path.c_str()), 0);
    EXPECT_EQ(imgInterfaceQueryNames(0, name), IMG_ERR_NOIF);
    {
        std::ofstream file(path);
        file << "[Driver]\nBoards=1\n[Board0]\nWidth=many\n";
    }
    EXPECT_EQ(hvtavouSimLoadSettings(path.c_str()), IMG_ERR_SETTINGS);
    EXPECT_EQ(hvtavouSimLoadSettings((path + ".missing").c_str()), IMG_ERR_SETTINGS);
    TakeError();
    ASSERT_EQ(hvtavouSimLoadSettings(nullptr), 0);  // the built-in table again
    ASSERT_EQ(imgInterfaceQueryNames(0, name), 0);
    EXPECT_STREQ(name, "img0");
    DeleteFileA(path.c_str());
    for (const char* board : kBoards) ASSERT_EQ(hvtavouSimSetTiming(board, kTavoTimingStepped, 0), 0);
}

TEST_F(DriverTest, TheBindingReadsTheDriversVersionFromItsFile) {
    EXPECT_EQ(rk::binding::GetAcquisitionDriverVersion() >> 32, uint64_t{rk::binding::kDriverVersion3_5});
    EXPECT_EQ(rk::binding::CheckAcquisitionDriverVersion(), 0);
}

}  // namespace
