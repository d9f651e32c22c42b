import { describe, expect, it } from "vitest";

import { loudSlot, quietSlot, registrationHistory } from "./serviceRegistry";

describe("service slots", () => {
  it("fail loudly, naming the registration to add, when start-up forgot one", () => {
    const slot = loudSlot<() => string>("TokenStore", "registerTokenStore");
    expect(slot.has()).toBe(false);
    expect(() => slot.get()).toThrow(
      "[app-shell] TokenStore not registered — call registerTokenStore() in bootstrap",
    );
  });

  it("forget the registration on reset, and keep an unnoted slot out of the history", () => {
    const before = registrationHistory().length;
    const slot = loudSlot<string>("Store", "registerStore", { noted: false });
    slot.register("opened");
    expect(slot.get()).toBe("opened");
    slot.reset();
    expect(slot.has()).toBe(false);
    expect(() => slot.get()).toThrow("call registerStore() in bootstrap");
    expect(registrationHistory().length).toBe(before);
  });

  it("degrade quietly to their default, and never throw", () => {
    const slot = quietSlot("registerBadge", () => "no badge");
    expect(slot.get()()).toBe("no badge");
    expect(slot.has()).toBe(false);
  });

  it("keep the last registration and note every one in order", () => {
    const before = registrationHistory().length;
    const slot = loudSlot<string>("Clock", "registerClock");
    const other = quietSlot("registerOther", "");
    slot.register("browser");
    other.register("only");
    slot.register("windows");
    expect(slot.get()).toBe("windows");
    expect(registrationHistory().slice(before)).toEqual(["registerClock", "registerOther", "registerClock"]);
  });
});
