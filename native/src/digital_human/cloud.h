/*
 * Declares the records exchanged with the engine's cloud and script endpoints, and the commands
 * that fetch them. Records are read with from_json, which reports a bad reply as an error, and
 * written back with to_json. Every command needs an engine endpoint from the service and answers
 * with an error without one.
 */
#pragma once
// Cloud video providers and script rewriting, both fronted by the engine.
#include <optional>
#include <string>
#include <vector>

#include "service.h"

namespace pelkin::digital_human {

struct CloudProviderInfo {
  std::string id, name;
  bool requires_api_key = false, china_available = false;
  std::string docs_url;
  bool configured = false;
  Json models;  // free values, passed on
  static Result<CloudProviderInfo> from_json(const Json& value);
  Json to_json() const;
};

struct CostEstimate {
  double cost = 0;
  std::string currency, detail;
  static Result<CostEstimate> from_json(const Json& value);
  Json to_json() const;
};

struct ScriptStyle {
  std::string id, name;
  static Result<ScriptStyle> from_json(const Json& value);
  Json to_json() const;
};

Outcome list_cloud_providers(DigitalHumanService& service);
// `config` is free JSON, and so is the answer.
Outcome configure_cloud_provider(DigitalHumanService& service, const std::string& provider_id, const Json& config);
Outcome list_cloud_models(DigitalHumanService& service, const std::string& provider_id);
Outcome estimate_cost(DigitalHumanService& service, const std::string& provider_id, const std::string& model_name,
                      double duration_seconds);
Outcome list_script_styles(DigitalHumanService& service);
// Without a style, "natural" is used; the answer is the rewritten text as a plain JSON string.
Outcome optimize_script(DigitalHumanService& service, const std::string& text, const std::optional<std::string>& style,
                        const std::string& api_key);

}  // namespace pelkin::digital_human
