import { useState } from "react";

import { getSearchEngine, hasSearchEngine } from "@corvanta/database/search/searchEngine";
import { useTheme } from "@corvanta/ui/theme";

import {
  SettingsActionButton,
  SettingsFieldRow,
  SettingsGroup,
  SettingsSectionHeader,
} from "../shared/SettingsPrimitives";

export const SEARCH_UNAVAILABLE = "Search is not available on this device.";

/** Rebuilds the full-text index; without a started search engine nothing is touched. */
export async function rebuildSearchIndex(): Promise<string | null> {
  if (!hasSearchEngine()) return SEARCH_UNAVAILABLE;
  try {
    await getSearchEngine().searchRepo.rebuildFtsIndex();
    return null;
  } catch (error) {
    return `Couldn't rebuild index: ${error instanceof Error ? error.message : String(error)}`;
  }
}

export function SearchSection() {
  const theme = useTheme();
  const [running, setRunning] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const rebuild = async () => {
    setRunning(true);
    setMessage(null);
    setMessage(await rebuildSearchIndex());
    setRunning(false);
  };
  return (
    <div>
      <SettingsSectionHeader title="Search" subtitle="Maintain the local full-text index." />
      <SettingsGroup>
        <SettingsFieldRow
          label="Rebuild search index"
          description={
            message ? (
              <span role="status" style={{ color: theme.colors.danger }}>
                {message}
              </span>
            ) : undefined
          }
        >
          <SettingsActionButton
            label={running ? "Rebuilding…" : "Rebuild"}
            busy={running}
            onPress={() => void rebuild()}
          />
        </SettingsFieldRow>
        <SettingsFieldRow
          label="Proton accounts excluded from search"
          description="Decrypted Proton bodies are never written to the local search index."
        />
      </SettingsGroup>
    </div>
  );
}
