import {
  initDesktopEventReminders,
  registerReminderProjectorFactory,
  type ReminderProjectorDeps,
  type ReminderSettings,
} from "@corvanta/app-shell/startup/eventReminders";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell/hostBridge";
import { hostReminderBridge } from "./hostReminderBridge";

let host: HostHarness;

beforeAll(async () => {
  host = new HostHarness();
  installHostTransport(host);
  registerDatabase((await openTestMailStore(host)).db);
  useInboxStore.setState(inboxStoreInitialState, true);
});
afterAll(async () => {
  resetDatabase();
  await host.close();
});

const occurrence = { accountId: "a1", eventId: "e1", occurrenceStartMs: 1_000, reminderKey: "r1" };

describe("the desktop reminder projector's start", () => {
  it("starts the calendar's projector once, over the host's scheduler, with the store's settings live", async () => {
    const built: ReminderProjectorDeps[] = [];
    const seen: ReminderSettings[] = [];
    const keys: string[] = [];
    registerReminderProjectorFactory((deps) => {
      built.push(deps);
      return {
        async start() {
          deps.subscribeSettings((settings) => seen.push(settings));
          keys.push(
            await deps.bridge.schedule({
              ...occurrence,
              fireAtEpochMs: 4e12,
              title: "Stand-up",
              body: "10:00",
            }),
          );
          await deps.bridge.cancel(occurrence);
          await deps.bridge.cancelAll();
        },
      };
    });

    await initDesktopEventReminders(hostReminderBridge);
    await initDesktopEventReminders(hostReminderBridge);
    expect(built).toHaveLength(1);
    expect(built[0]?.nativeStateTrustedOnStart).toBe(false);
    // The host answers the key it stores the reminder under.
    expect(keys).toEqual(["corvanta-event-a1-e1-1000-r1"]);

    const { eventReminderDefaultMinutes } = useInboxStore.getState();
    expect(built[0]?.readSettings()).toEqual({ enabled: true, defaultMinutes: eventReminderDefaultMinutes });
    useInboxStore.setState({ showCalendar: false });
    useInboxStore.setState({
      showCalendar: true,
      eventRemindersEnabled: false,
      eventReminderDefaultMinutes: 30,
    });
    expect(seen).toEqual([
      { enabled: false, defaultMinutes: eventReminderDefaultMinutes },
      { enabled: false, defaultMinutes: 30 },
    ]);
  });
});
