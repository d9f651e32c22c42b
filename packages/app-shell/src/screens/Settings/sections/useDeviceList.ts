import { useCallback, useEffect, useState } from "react";

import { listDevices } from "@corvanta/core/platform/backend/deviceRegistry";
import { getDeviceId, hasDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";

import { useAuthStore } from "../../../stores/authStore";
import { buildDeviceRows, type DeviceRowModel } from "./deviceRows";

export interface DeviceListState {
  rows: DeviceRowModel[];
  error: string | null;
  reload: () => void;
}

const localDeviceId = () => (hasDeviceIdProvider() ? getDeviceId().catch(() => null) : Promise.resolve(null));

interface Loaded {
  rows: DeviceRowModel[];
  error: string | null;
}

async function loadDevices(): Promise<Loaded> {
  const [answer, current] = await Promise.all([listDevices(), localDeviceId()]);
  return answer.ok
    ? { rows: buildDeviceRows(answer.data, current), error: null }
    : { rows: [], error: "Could not load your devices." };
}

/** The account's devices, asked for only while signed in; a failure shows an error and no rows. */
export function useDeviceList(): DeviceListState {
  const signedIn = useAuthStore((state) => state.status === "signed-in" && state.sessionToken !== null);
  const [loaded, setLoaded] = useState<Loaded>({ rows: [], error: null });
  const [generation, setGeneration] = useState(0);
  useEffect(() => {
    if (!signedIn) return undefined;
    let live = true;
    void loadDevices().then((result) => {
      if (live) setLoaded(result);
    });
    return () => {
      live = false;
    };
  }, [signedIn, generation]);
  const reload = useCallback(() => setGeneration((value) => value + 1), []);
  return signedIn ? { ...loaded, reload } : { rows: [], error: null, reload };
}
