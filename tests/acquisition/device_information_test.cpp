// What the device page shows of a board, read from the simulated driver by the acquisition task.
#include <gtest/gtest.h>

#include "acquisition/task.h"

TEST(DeviceInformation, TheDefaultBoardIsDescribedAndAnUnknownInterfaceLeavesTheStartingValues) {
    CRkTavoTask::DeviceInformation info;
    CRkTavoTask::GetDeviceInformation("img0", 0, &info);
    EXPECT_FALSE(info.name.empty());
    EXPECT_FALSE(info.revision.empty());
    EXPECT_NE(info.serialNumber, 0u);
    EXPECT_GT(info.clockFrequency, 0u);
    CRkTavoTask::DeviceInformation none;
    none.name = "stale";
    CRkTavoTask::GetDeviceInformation("no such interface", 0, &none);
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(none.serialNumber, 0u);
}

// The board table is the process's from the start: its shared memory and mutex exist before any control
// configures a board. (Another process of the module that runs meanwhile holds them as well.)
TEST(BoardTable, ItsMemoryAndMutexExistFromStartUp) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "RkTavoBoardManagerLockData");
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "RkTavoBoardManagerMutex");
    EXPECT_NE(mapping, nullptr);
    EXPECT_NE(mutex, nullptr);
    if (mapping) CloseHandle(mapping);
    if (mutex) CloseHandle(mutex);
}
