import { SettingsGroup, SettingsSectionHeader } from "../shared/SettingsPrimitives";
import { ReportProblemForm } from "./ReportProblemForm";
import { TelemetryConsentGroup } from "./TelemetryConsentGroup";

export function HelpSection() {
  return (
    <div>
      <SettingsSectionHeader
        title="Problem Report"
        subtitle="Ran into a bug or something not working right? Tell us about it."
      />
      <SettingsGroup>
        <ReportProblemForm />
      </SettingsGroup>
      <TelemetryConsentGroup />
    </div>
  );
}
