import { api } from "./api";
import type { ApiResult } from "./apiTypes";
import type { DevicePlatform } from "./deviceLabel";
import { loadSessionToken } from "./sessionToken";

export interface DeviceRow {
  /** The backend's row id, not the installation's device id. */
  id: string;
  userId: string;
  deviceId: string;
  label: string;
  platform: DevicePlatform;
  createdAt: string;
  updatedAt: string;
  lastSeenAt: string;
}

export interface DeviceListRow extends DeviceRow {
  activeSessionCount: number;
}

export interface DeviceListResponse {
  devices: DeviceListRow[];
  /** Sessions linked to no device. */
  unknownSessionCount: number;
  currentDeviceId: string | null;
}

async function signedIn<T>(
  method: "GET" | "POST" | "DELETE",
  path: string,
  body?: unknown,
): Promise<ApiResult<T>> {
  const sessionToken = await loadSessionToken();
  return api<T>({ method, path, sessionToken, ...(body === undefined ? {} : { body }) });
}

/** Idempotent; refreshes the row's last-seen time. The device id travels in the header only. */
export const registerDevice = (label: string, platform: DevicePlatform) =>
  signedIn<{ ok: boolean; device: DeviceRow }>("POST", "/api/devices/register", { label, platform });

export const listDevices = () => signedIn<DeviceListResponse>("GET", "/api/devices/list");

/** Signs that device out on the backend: its sessions and push registrations end. */
export const revokeDevice = (rowId: string) =>
  signedIn<{ ok: boolean; revoked: boolean }>("DELETE", `/api/devices/${encodeURIComponent(rowId)}`);

export const signOutUnknownSessions = () =>
  signedIn<{ ok: boolean; deleted: number }>("DELETE", "/api/devices/unknown-sessions");
