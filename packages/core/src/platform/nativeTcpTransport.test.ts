import { describe, expect, it } from "vitest";

import {
  createTcpTransport,
  hasTcpTransportFactory,
  registerTcpTransportFactory,
  type ImapTransport,
} from "./nativeTcpTransport";

describe("the TCP transport facade", () => {
  it("refuses to create a transport before start-up registered a factory, then uses the last one", () => {
    expect(hasTcpTransportFactory()).toBe(false);
    expect(() => createTcpTransport()).toThrow(
      "[app-shell] TCP transport factory not registered — call registerTcpTransportFactory() in bootstrap",
    );
    const first = {} as ImapTransport;
    const second = {} as ImapTransport;
    registerTcpTransportFactory(() => first);
    registerTcpTransportFactory(() => second);
    expect(hasTcpTransportFactory()).toBe(true);
    expect(createTcpTransport()).toBe(second);
  });
});
