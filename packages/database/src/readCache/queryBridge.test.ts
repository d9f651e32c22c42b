import { QueryObserver, type QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DatabaseEventBus } from "../events/databaseEventBus";
import { startDatabaseQueryBridge } from "./queryBridge";
import { createDatabaseQueryClient } from "./queryClient";

let client: QueryClient;
let bus: DatabaseEventBus;
let stop: () => void;

beforeEach(() => {
  client = createDatabaseQueryClient();
  bus = new DatabaseEventBus();
  stop = startDatabaseQueryBridge(bus, client);
});
afterEach(() => {
  stop();
  client.clear();
});

const microtasks = () => new Promise((done) => setTimeout(done, 0));

describe("the query bridge", () => {
  it("invalidates each changed kind once per script turn", async () => {
    const invalidate = vi.spyOn(client, "invalidateQueries");
    for (let i = 0; i < 50; i++) bus.emit({ kind: "emails", accountId: `a${i % 3}` });
    await microtasks();
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([["db", "emails"]]);
  });

  it.each([
    ["email_mailboxes", ["email_mailboxes", "emails"]],
    ["mailboxes", ["mailboxes", "emails"]],
    ["calendars", ["calendars", "events"]],
    ["contacts", ["contacts"]],
  ] as const)("a %s event invalidates %j", async (kind, kinds) => {
    const invalidate = vi.spyOn(client, "invalidateQueries");
    bus.emit({ kind });
    await microtasks();
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey?.[1])).toEqual(kinds);
  });

  it("refetches a watched read at once, an unwatched one only when it is watched again, a fresh one never", async () => {
    const loads = { emails: 0, contacts: 0 };
    const watch = (kind: "emails" | "contacts") => {
      const observer = new QueryObserver(client, {
        queryKey: ["db", kind, "__all__"],
        queryFn: async () => ++loads[kind],
      });
      return observer.subscribe(() => undefined);
    };
    const unwatchEmails = watch("emails");
    const unwatchContacts = watch("contacts");
    await microtasks();
    unwatchContacts();
    bus.emit({ kind: "emails" });
    bus.emit({ kind: "contacts" });
    await microtasks();
    expect(loads).toEqual({ emails: 2, contacts: 1 });
    unwatchEmails();
    watch("contacts")();
    watch("emails")();
    await microtasks();
    expect(loads).toEqual({ emails: 2, contacts: 2 });
  });
});
