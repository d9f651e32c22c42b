import type { FakeAnswer, ReceivedRequest } from "./fakeBackend";

export interface FakeDeviceRow {
  id: string;
  label: string;
  platform: string;
  deviceId: string;
}

/** What the device and support routes read of the fake's state. */
export interface FakeDeviceState {
  readonly devices: Map<string, FakeDeviceRow>;
  /** Active sessions per device id, above the one a listed device has. */
  readonly sessionsByDevice: Map<string, number>;
  unknownSessionCount: number;
  /** What "POST /api/support/report" answers; 200 until a test says otherwise. */
  supportReportStatus: number;
  userIdOf(email: string): string;
}

const STAMP = "2026-01-01T00:00:00.000Z";
const unauthorized: FakeAnswer = { status: 401, body: { error: "unauthorized" } };

/**
 * The documented device list, device revocation, unknown-session sign-out and
 * problem report endpoints; null for any other request.
 */
export function deviceAndSupportAnswer(
  state: FakeDeviceState,
  request: ReceivedRequest,
  sessionEmail: string | undefined,
): FakeAnswer | null {
  const key = `${request.method} ${request.url.split("?")[0]}`;
  if (key === "POST /api/support/report") {
    const status = state.supportReportStatus;
    return status === 200
      ? { status, body: { success: true } }
      : { status, body: { error: `status ${status}` } };
  }
  if (!key.includes(" /api/devices/")) return null;
  if (!sessionEmail) return unauthorized;
  if (key === "GET /api/devices/list") {
    const userId = state.userIdOf(sessionEmail);
    const devices = [...state.devices.values()].map((row) => ({
      ...row,
      userId,
      createdAt: STAMP,
      updatedAt: STAMP,
      lastSeenAt: STAMP,
      activeSessionCount: state.sessionsByDevice.get(row.deviceId) ?? 1,
    }));
    const current = String(request.headers["x-corvanta-device-id"] ?? "") || null;
    return {
      status: 200,
      body: { devices, unknownSessionCount: state.unknownSessionCount, currentDeviceId: current },
    };
  }
  if (key === "DELETE /api/devices/unknown-sessions") {
    const deleted = state.unknownSessionCount;
    state.unknownSessionCount = 0;
    return { status: 200, body: { ok: true, deleted } };
  }
  const revoke = /^DELETE \/api\/devices\/([^/]+)$/.exec(key);
  if (revoke) {
    const rowId = decodeURIComponent(revoke[1] ?? "");
    const row = [...state.devices.values()].find((candidate) => candidate.id === rowId);
    if (row) state.devices.delete(row.deviceId);
    return { status: 200, body: { ok: true, revoked: row !== undefined } };
  }
  return null;
}
